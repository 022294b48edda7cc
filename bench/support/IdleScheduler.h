#pragma once

#include "platform/foundation/Scheduler.h"

// Deferred work is dropped: a benchmark drives what it measures by hand.
class IdleScheduler : public Scheduler {
  public:
    void post(Task) override {}
    CancelHandle postDelayed(double, Task) override { return {}; }
    CancelHandle repeat(double, std::weak_ptr<const void>, Task) override { return {}; }
};
