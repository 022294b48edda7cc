#include "platform/desktop/DBusWidgetCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>

using namespace DBusWidgetNames;

void DBusWidgetCenter::reloadAllTimelines() {
    if (noBus_) return;
    // Qt retries a failed session bus on every call, and each try may start a bus launcher: a fork
    // of the whole app. A bus missing once stays missing for the run.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        noBus_ = true;
        std::fprintf(stderr, "trellune-pro: no session bus, widget reloads are not sent: %s\n",
                     qPrintable(bus.lastError().message()));
        return;
    }
    if (!bus.send(QDBusMessage::createSignal(kPath, kInterface, kMember)))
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
