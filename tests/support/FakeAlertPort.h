#pragma once

#include "platform/foundation/AlertPort.h"

#include <deque>
#include <functional>
#include <vector>

// Records every alert and beep, and holds each completion until the test answers it. Installs
// itself as the shared port for its lifetime.
class FakeAlertPort : public AlertPort {
  public:
    FakeAlertPort();
    ~FakeAlertPort() override;

    void show(const Alert& alert, Completion completion) override;
    // Recorded and waiting like the others, though its asker has gone on: it was dismissed at once,
    // after the test's `whileModal` ran, as work due meanwhile would run inside a real one.
    void runModal(const Alert& alert) override;
    void showWithCheckBox(const Alert& alert, const std::string& checkBoxTitle,
                          CheckBoxCompletion completion) override;
    bool isApplicationActive() const override { return active_; }
    void beep() override { ++beepCount_; }

    void setApplicationActive(bool active) { active_ = active; }
    void setWhileModal(std::function<void(const Alert&)> whileModal) { whileModal_ = std::move(whileModal); }
    // Every alert shown so far, oldest first.
    const std::vector<Alert>& shown() const { return shown_; }
    // Alerts still waiting for an answer.
    std::size_t pendingCount() const { return pending_.size(); }
    int beepCount() const { return beepCount_; }
    // The check box title of each alert shown, empty for alerts without one.
    const std::vector<std::string>& checkBoxTitles() const { return checkBoxTitles_; }
    // Answers the oldest waiting alert with the button at `index` (and its check box ticked or not).
    void answer(int index, bool checked = false);

  private:
    std::vector<Alert> shown_;
    std::vector<std::string> checkBoxTitles_;
    std::deque<CheckBoxCompletion> pending_;
    std::function<void(const Alert&)> whileModal_;
    bool active_ = true;
    int beepCount_ = 0;
};
