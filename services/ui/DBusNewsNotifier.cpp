/*
 * Sends news notifications to the desktop's notification service and maps the ids it returns back
 * to news identifiers. A delivery is asynchronous: its id is stored once the reply arrives, and a
 * later signal with that id either activates the news item or forgets it.
 */
#include "services/ui/DBusNewsNotifier.h"

#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/foundation/ZKLog.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kDefaultAction = QStringLiteral("default");

} // namespace

DBusNewsNotifier::DBusNewsNotifier(std::function<void(const std::string&)> activated, QObject* parent)
    : QObject(parent), activated_(std::move(activated)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The signals are connected only here, while deliverNotification looks at the bus again on
    // each call.
    if (!bus.isConnected()) return;
    using namespace FreedesktopNotifications;
    // Naming the service makes the bus deliver only signals sent by the owner of its name.
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService),
                QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService),
                QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

void DBusNewsNotifier::deliverNotification(const std::string& identifier, const std::string& title,
                                           const std::string& informativeText) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        ZKLog::log("WARNING::No session bus: the news notification is not shown");
        return;
    }
    QDBusMessage call = FreedesktopNotifications::serviceCall("Notify");
    // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time
    // to the server. The "default" action is the one servers invoke when the notification itself
    // is clicked.
    call << QStringLiteral("Trellune Pro") << 0u << QString() << QString::fromStdString(title)
         << FreedesktopNotifications::escapedBody(informativeText) << QStringList{kDefaultAction, QStringLiteral("Open")}
         << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* finished) {
        // Deleted later because the watcher is still emitting the signal that runs this lambda.
        finished->deleteLater();
        QDBusPendingReply<std::uint32_t> reply = *finished;
        if (reply.isError()) {
            ZKLog::log("WARNING::The news notification was not shown: %s",
                       reply.error().message().toStdString().c_str());
            return;
        }
        shown_[reply.value()] = identifier;
    });
}

void DBusNewsNotifier::actionInvoked(uint id, const QString& actionKey) {
    const auto found = shown_.find(id);
    // Ids not in the map, such as those of other programs' notifications, are ignored.
    if (found == shown_.end() || actionKey != kDefaultAction) return;
    // Copied because erasing destroys the stored text. Erasing before the callback means a
    // repeated signal for this id finds nothing.
    const std::string identifier = found->second;
    shown_.erase(found);
    if (activated_) activated_(identifier);
}

void DBusNewsNotifier::notificationClosed(uint id, uint) { shown_.erase(id); }
