#include "Localized.h"

#include "Bundle.h"

QString localized(const char* englishText) {
    return QString::fromStdString(Bundle::main().localizedString(englishText));
}
