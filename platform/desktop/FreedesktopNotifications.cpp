/*
 * Builds the service's method calls and escapes message text; nothing is sent from here.
 */
#include "platform/desktop/FreedesktopNotifications.h"

namespace FreedesktopNotifications {

// kService is passed twice because the bus name and the interface name are the same.
QDBusMessage serviceCall(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kService), QString::fromLatin1(method));
}

QString escapedBody(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

} // namespace FreedesktopNotifications
