#pragma once

class ZKTimerProtocol;

// Receives a timer's transitions. Every method is optional: the defaults do nothing.
class ZKTimerDelegate {
  public:
    virtual ~ZKTimerDelegate() = default;

    virtual void timerStarted(ZKTimerProtocol&) {}
    virtual void timerPaused(ZKTimerProtocol&) {}
    virtual void timerResumed(ZKTimerProtocol&) {}
    virtual void timerSkiped(ZKTimerProtocol&) {}
    // `end` is the planned end (start + duration), never the moment the tick noticed it.
    virtual void timerCompletedAtTime(ZKTimerProtocol&, double /*end*/) {}
};
