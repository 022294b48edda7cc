#pragma once

#include <QDBusMessage>
#include <QString>
#include <string>

// The session bus's org.freedesktop.Notifications service, as our notifiers call it.
namespace FreedesktopNotifications {

inline const char* const kService = "org.freedesktop.Notifications";
inline const char* const kPath = "/org/freedesktop/Notifications";

// A call of that method on the service's object.
QDBusMessage serviceCall(const char* method);
// Servers read a message's body as markup: text that is data has its markup characters escaped.
QString escapedBody(const std::string& text);

} // namespace FreedesktopNotifications
