#pragma once

#include "AlertPort.h"

#include <deque>
#include <vector>

// Records every alert and beep, and holds each completion until the test answers it. Installs
// itself as the shared port for its lifetime.
class FakeAlertPort : public AlertPort {
  public:
    FakeAlertPort();
    ~FakeAlertPort() override;

    void show(const Alert& alert, Completion completion) override;
    bool isApplicationActive() const override { return active_; }
    void beep() override { ++beepCount_; }

    void setApplicationActive(bool active) { active_ = active; }
    // Every alert shown so far, oldest first.
    const std::vector<Alert>& shown() const { return shown_; }
    // Alerts still waiting for an answer.
    std::size_t pendingCount() const { return pending_.size(); }
    int beepCount() const { return beepCount_; }
    // Answers the oldest waiting alert with the button at `index`.
    void answer(int index);

  private:
    std::vector<Alert> shown_;
    std::deque<Completion> pending_;
    bool active_ = true;
    int beepCount_ = 0;
};
