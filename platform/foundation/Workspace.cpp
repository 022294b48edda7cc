/*
 * Keeps the process's URL opener and reachability monitor in atomic pointers it does not own, and
 * builds the free functions on them. The functions load a pointer once into a local and test that
 * copy, so a service that was not set gives a plain answer: false without an opener, online
 * without a monitor.
 */
#include "platform/foundation/Workspace.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"

#include <atomic>

namespace {

std::atomic<UrlOpener*> sharedOpener{nullptr};
std::atomic<ReachabilityMonitor*> sharedMonitor{nullptr};

} // namespace

UrlOpener* UrlOpener::shared() {
    return sharedOpener.load();
}

void UrlOpener::setShared(UrlOpener* opener) {
    sharedOpener.store(opener);
}

ReachabilityMonitor* ReachabilityMonitor::shared() {
    return sharedMonitor.load();
}

void ReachabilityMonitor::setShared(ReachabilityMonitor* monitor) {
    sharedMonitor.store(monitor);
}

bool openUrl(const std::string& url) {
    UrlOpener* opener = UrlOpener::shared();
    return opener && opener->openUrl(url);
}

void showAppOnAppStore(const std::string& identifier) {
    if (identifier.empty()) return;
    openUrl("appstream://" + identifier);
}

bool internetAvailable() {
    const ReachabilityMonitor* monitor = ReachabilityMonitor::shared();
    // Only a definite false counts as offline; a monitor that answers nullopt gives true.
    return !monitor || monitor->isReachable().value_or(true);
}

bool checkReachabilityWithMessage(bool showMessage) {
    if (internetAvailable()) return true;
    AlertPort* port = AlertPort::shared();
    if (showMessage && port) {
        const Bundle& bundle = Bundle::main();
        port->show({"",
                    bundle.localizedString("No internet connection"),
                    bundle.localizedString("Please check your internet connection and try again."),
                    {bundle.localizedString("OK")},
                    AlertPort::Style::Warning},
                   nullptr);
    }
    // The answer is the same whether or not an alert was shown.
    return false;
}
