/*
 * Looks texts up in the main bundle and, for texts naming keys, fills in this desktop's key names.
 */
#include "platform/desktop/Localized.h"

#include "platform/foundation/Bundle.h"

#include <utility>

QString localized(const char* englishText) {
    return QString::fromStdString(Bundle::main().localizedString(englishText));
}

QString localizedWithKeys(const char* englishText, const QString& name) {
    // Qt's own reading of the signs: Command is Ctrl here and Control is Meta.
    static const std::pair<QChar, QString> kKeyNames[] = {{QChar(0x2318), QStringLiteral("Ctrl+")},
                                                          {QChar(0x21E7), QStringLiteral("Shift+")},
                                                          {QChar(0x2325), QStringLiteral("Alt+")},
                                                          {QChar(0x2303), QStringLiteral("Meta+")}};
    QString text = localized(englishText);
    for (const auto& [sign, keyName] : kKeyNames)
        text.replace(sign, keyName);
    // The name goes in last, so a key sign within it stays as written: a task called "⌘ list" is
    // not turned into "Ctrl+ list".
    return text.replace(QStringLiteral("%@"), name);
}
