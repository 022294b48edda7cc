/*
 * Asks what becomes of a running timer on quit and keeps the answer for later quits. The button
 * pressed becomes an Answer, is stored or forgotten, and then goes to the completion. run does not
 * look at the stored answer, so a caller that wants to honour it reads rememberedAnswer first.
 */
#include "shell/DYTerminateAlert.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"

namespace {
const char* const kRememberedActionKey = "TerminateAlertRememberedAction";
}

std::int64_t DYTerminateAlert::rememberedAnswer(UserDefaults& defaults) {
    const Value stored = defaults.objectForKey(kRememberedActionKey);
    // -1 cannot be taken for an answer, since those are 1000 to 1002.
    return stored.isNumber() ? stored.toInt64() : -1;
}

void DYTerminateAlert::rememberAnswer(Answer answer, bool remember, UserDefaults& defaults) {
    if (remember && answer != Cancel)
        defaults.setIntegerForKey(answer, kRememberedActionKey);
    else
        defaults.removeObjectForKey(kRememberedActionKey);
    defaults.synchronize();
}

void DYTerminateAlert::run(std::function<void(Answer)> completion, UserDefaults& defaults) {
    AlertPort* port = AlertPort::shared();
    if (!port) {
        completion(Cancel);
        return;
    }
    const auto& bundle = Bundle::main();
    AlertPort::Alert alert;
    alert.message =
        bundle.localizedString("Timer is active now. Are you sure you want to quit the app?") + "\n";
    // The order matters: the callback below maps index 0 to StopTimerAndQuit, 1 to
    // QuitAndLeaveTimerRunning and any other index to Cancel.
    alert.buttons = {bundle.localizedString("Stop timer and Quit"),
                     bundle.localizedString("Quit and leave timer running"),
                     bundle.localizedString("Cancel")};
    alert.style = AlertPort::Style::Warning;
    port->showWithCheckBox(alert, bundle.localizedString("Remember the answer"),
                           [completion = std::move(completion), &defaults](int button, bool checked) {
                               const Answer answer = button == 0
                                                         ? StopTimerAndQuit
                                                         : (button == 1 ? QuitAndLeaveTimerRunning : Cancel);
                               // Stored first, since the completion may end the app. The defaults
                               // are held by reference and must outlive the open alert.
                               rememberAnswer(answer, checked, defaults);
                               completion(answer);
                           });
}
