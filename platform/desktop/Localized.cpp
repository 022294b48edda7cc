#include "platform/desktop/Localized.h"

#include "platform/foundation/Bundle.h"

QString localized(const char* englishText) {
    return QString::fromStdString(Bundle::main().localizedString(englishText));
}
