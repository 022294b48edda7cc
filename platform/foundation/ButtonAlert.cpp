/*
 * Builds an alert from button titles, shows it on the shared port and sorts the one index that
 * comes back into a cancel or a dismiss callback.
 */
#include "platform/foundation/ButtonAlert.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"

AlertPort::Alert ButtonAlert::alert() const {
    AlertPort::Alert alert{title, message, informativeText, otherButtonTitles, style};
    if (cancelButtonTitle) alert.buttons.push_back(*cancelButtonTitle);
    if (alert.buttons.empty()) alert.buttons.push_back(Bundle::main().localizedString("OK"));
    return alert;
}

void ButtonAlert::show(OnDismiss onDismiss, OnCancel onCancel) const {
    AlertPort* port = AlertPort::shared();
    if (!port) return;
    const AlertPort::Alert shown = alert();
    // Relies on alert() putting cancel last: two other titles give it index 2. Without a cancel
    // title, -1 lies outside the button range, so a lone "OK" reaches onDismiss with 0.
    const int cancelIndex = cancelButtonTitle ? int(shown.buttons.size()) - 1 : -1;
    port->show(shown,
               [cancelIndex, onDismiss = std::move(onDismiss), onCancel = std::move(onCancel)](int index) {
                   if (index == cancelIndex) {
                       if (onCancel) onCancel();
                   } else if (onDismiss) {
                       onDismiss(index);
                   }
               });
}

void ButtonAlert::showSynchronous(bool synchronous, OnDismiss onDismiss, OnCancel onCancel) const {
    if (synchronous) {
        show(std::move(onDismiss), std::move(onCancel));
        return;
    }
    // The closure holds a copy because this alert may be gone when the delay ends.
    Scheduler::main().postDelayed(
        0.1, [copy = *this, onDismiss = std::move(onDismiss), onCancel = std::move(onCancel)]() mutable {
            copy.show(std::move(onDismiss), std::move(onCancel));
        });
}
