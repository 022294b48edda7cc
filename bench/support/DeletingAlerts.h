#pragma once

#include "platform/foundation/AlertPort.h"

#include <string>

// Answers every question with its first button (Delete) at once.
class DeletingAlerts : public AlertPort {
  public:
    void show(const Alert&, Completion completion) override { completion(0); }
    void runModal(const Alert&) override {}
    void showWithCheckBox(const Alert&, const std::string&, CheckBoxCompletion completion) override {
        completion(0, false);
    }
    bool isApplicationActive() const override { return true; }
    void beep() override {}
};
