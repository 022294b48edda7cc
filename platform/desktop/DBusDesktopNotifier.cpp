/*
 * Sends notifications without waiting and collects the ids the service returns, so that closeAll()
 * can withdraw them later. Each reply handler carries the value closings_ had when its message was
 * sent; comparing it on arrival tells whether closeAll() ran in between.
 */
#include "platform/desktop/DBusDesktopNotifier.h"

#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/foundation/ZKLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

using FreedesktopNotifications::serviceCall;

void DBusDesktopNotifier::notify(const std::string& title, const std::string& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (!reportedMissing_) ZKLog::log("WARNING::No session bus: notifications are not shown");
        reportedMissing_ = true;
        return;
    }
    QDBusMessage call = serviceCall("Notify");
    const QString body = FreedesktopNotifications::escapedBody(text);
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true);
    // Order and types follow the Notify signature, so the 0 must stay unsigned. It means that no
    // earlier notification is replaced; -1 leaves the display time to the server.
    call << QStringLiteral("Trellune Pro") << 0u << QString() << QString::fromStdString(title) << body
         << QStringList() << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &replies_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &replies_,
                     [this, closings = closings_](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         QDBusPendingReply<std::uint32_t> reply = *finished;
                         if (reply.isError()) return;
                         // Sent at count 0 and answered after one closeAll(), a message finds the
                         // count at 1. Its id was not yet in shown_ then, so it is closed here
                         // instead of being stored.
                         if (closings == closings_)
                             shown_.push_back(reply.value());
                         else
                             close(reply.value());
                     });
}

void DBusDesktopNotifier::closeAll() {
    // Raised so that replies still on their way are recognised as belonging to messages already
    // withdrawn.
    ++closings_;
    for (std::uint32_t id : shown_)
        close(id);
    shown_.clear();
}

void DBusDesktopNotifier::close(std::uint32_t id) {
    QDBusMessage call = serviceCall("CloseNotification");
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}
