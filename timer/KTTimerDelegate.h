#pragma once

#include "timer/ZKTimerDelegate.h"

class KTPomodoroTimer;

// The interval timer's delegate: adds the report of a start that may skip a pending break.
class KTTimerDelegate : public ZKTimerDelegate {
  public:
    virtual void timerStartedSkipRest(KTPomodoroTimer&, bool /*skipRest*/) {}
};
