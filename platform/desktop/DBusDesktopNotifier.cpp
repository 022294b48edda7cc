#include "DBusDesktopNotifier.h"

#include "ZKLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

void DBusDesktopNotifier::notify(const std::string& title, const std::string& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (!reportedMissing_) ZKLog::log("WARNING::No session bus: notifications are not shown");
        reportedMissing_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Servers read the body as markup: the text is data, so its markup characters are escaped.
    const QString body = QString::fromStdString(text).toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true);
    call << QStringLiteral("Trellune Pro") << 0u << QString() << QString::fromStdString(title) << body
         << QStringList() << hints << -1;
    bus.asyncCall(call);
}
