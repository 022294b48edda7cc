#pragma once

#include "platform/foundation/AlertPort.h"

// Alerts as message boxes: window-modal over the active window when there is one, otherwise
// application-modal. The last button doubles as the Escape button.
class QtAlertPort : public AlertPort {
  public:
    void show(const Alert& alert, Completion completion) override;
    // Application-modal, in a nested event loop.
    void runModal(const Alert& alert) override;
    void showWithCheckBox(const Alert& alert, const std::string& checkBoxTitle,
                          CheckBoxCompletion completion) override;
    bool isApplicationActive() const override;
    void beep() override;
};
