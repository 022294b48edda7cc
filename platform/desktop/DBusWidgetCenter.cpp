#include "platform/desktop/DBusWidgetCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>

using namespace DBusWidgetNames;

void DBusWidgetCenter::reloadAllTimelines() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kMember);
    if (!bus.isConnected() || !bus.send(signal))
        std::fprintf(stderr, "trellune-pro: the widget reload was not sent: %s\n",
                     qPrintable(bus.lastError().message()));
}

DBusWidgetReloads::DBusWidgetReloads(std::function<void()> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    listening_ = bus.isConnected() &&
                 bus.connect(QString(), kPath, kInterface, kMember, this, SLOT(reloadAllTimelines()));
    if (!listening_)
        std::fprintf(stderr, "trellune-widget: no session bus, reloads come only from the timeline: %s\n",
                     qPrintable(bus.lastError().message()));
}

void DBusWidgetReloads::reloadAllTimelines() {
    if (handler_) handler_();
}
