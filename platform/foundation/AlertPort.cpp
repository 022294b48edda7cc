/*
 * Simple alerts go through the process-wide port as a one-button modal, and a port without check
 * boxes falls back on its plain show.
 */
#include "platform/foundation/AlertPort.h"

#include "platform/foundation/Bundle.h"

#include <atomic>

namespace {

std::atomic<AlertPort*> sharedPort{nullptr};

void showOkAlert(const std::string& message, const std::string& informativeText) {
    AlertPort* port = AlertPort::shared();
    // Without a port, or while the application is inactive, the alert is dropped, not kept for
    // later.
    if (!port || !port->isApplicationActive()) return;
    AlertPort::Alert alert;
    alert.message = message;
    alert.informativeText = informativeText;
    alert.buttons = {Bundle::main().localizedString("OK")};
    port->runModal(alert);
}

} // namespace

AlertPort* AlertPort::shared() {
    return sharedPort.load();
}

void AlertPort::setShared(AlertPort* port) {
    // Only the pointer is kept, so the port must outlive its use here.
    sharedPort.store(port);
}

void AlertPort::showWithCheckBox(const Alert& alert, const std::string&, CheckBoxCompletion completion) {
    show(alert, [completion = std::move(completion)](int button) {
        // Calling an empty std::function would throw.
        if (completion) completion(button, false);
    });
}

void showAlert(const std::string& message) {
    showAlertWithTitle(message, {});
}

void showAlertWithTitle(const std::string& title, const std::string& message) {
    if (title.empty() && message.empty()) return;
    showOkAlert(title, message);
}
