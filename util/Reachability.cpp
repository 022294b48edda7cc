/*
 * Answers whether the internet can be reached by making a fresh monitor for each question, from
 * the installed factory or else from the routing tables. The factory is the only shared state and
 * is guarded by a mutex. The Wi-Fi check uses no monitor; it looks through the interface
 * addresses.
 */
#include "util/Reachability.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "util/NetworkInterfaces.h"
#include "util/RouteReachability.h"

#include <mutex>

namespace {

std::mutex factoryMutex;
Reachability::Factory installedFactory;

} // namespace

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    Factory factory;
    {
        // The lock covers only the copy, so the factory runs unlocked and may itself call
        // setFactory without a deadlock.
        std::lock_guard lock(factoryMutex);
        factory = installedFactory;
    }
    if (factory) return factory();
    return RouteReachability::create();
}

void Reachability::setFactory(Factory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory = std::move(factory);
}

bool Reachability::internetAvailable() {
    const auto monitor = reachabilityForInternetConnection();
    return monitor && monitor->isReachable();
}

bool Reachability::checkReachabilityWithMessage(bool showMessage) {
    const auto monitor = reachabilityForInternetConnection();
    // Without a monitor the state is unknown and work may go ahead, whereas internetAvailable
    // answers false in that case.
    if (!monitor || monitor->isReachable()) return true;
    if (showMessage) {
        if (AlertPort* port = AlertPort::shared()) {
            const Bundle& bundle = Bundle::main();
            AlertPort::Alert alert;
            alert.message = bundle.localizedString("No internet connection");
            alert.informativeText =
                bundle.localizedString("Please check your internet connection and try again.");
            alert.buttons = {"OK"};
            port->show(alert, nullptr);
        }
    }
    return false;
}

bool Reachability::localWiFiAvailable() {
    for (const InterfaceAddress& entry : ipv4InterfaceAddresses())
        if (entry.name == "en0" && !entry.isLoopback) return true;
    return false;
}
