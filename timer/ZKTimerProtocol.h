#pragma once

#include "timer/TimerConfigurationObjects.h"

#include <cstdint>

class ZKTimerDelegate;

// Values of a timer's completionState (also a record's).
namespace ZKTimerState {
inline constexpr std::int64_t Idle = 0;
inline constexpr std::int64_t Running = 1;
inline constexpr std::int64_t Paused = 2;
inline constexpr std::int64_t Completed = 3;
inline constexpr std::int64_t Skipped = 4;
} // namespace ZKTimerState

// The generic timer: its operations are written once against the abstract accessors of the state,
// the duration, the three time stamps and the delegate. Remaining and elapsed time always come from
// the stored time stamps and the clock (ZKDate), never from counting ticks.
//
// An operation its state does not allow does nothing at all. Each assignment goes through the
// implementer's setters in the order listed, so observers see the state change before the time
// stamps; the delegate is told last.
class ZKTimerProtocol {
  public:
    virtual ~ZKTimerProtocol() = default;

    // Running and past the planned end (a remaining time of exactly 0 is not past it): completed,
    // reported with the planned end.
    void tick();
    // Idle with the three time stamps at 0; duration and everything else stay.
    void resetTimer();
    // Takes the duration; the state is not touched.
    virtual void configureWithTimerConfigurator(const ZKTimerConfigurationObject& configuration);
    void pause();
    // Paused -> running; the start moves later by the length of the pause, so the planned end does too.
    virtual void resume();
    virtual void start();
    // Idle, running or paused -> skipped at now. A paused timer keeps the time worked before the
    // pause (skip time - start); a running or idle one is left with none.
    void skip();

    bool canPause() const { return completionState() == ZKTimerState::Running; }
    bool canResume() const { return completionState() == ZKTimerState::Paused; }
    bool canStart() const { return completionState() == ZKTimerState::Idle; }
    bool canSkip() const;
    bool isTimerActive() const { return canPause() || canResume(); }
    double timeIntervalFromStart() const;
    // Negative for a running timer whose planned end has passed but that no tick completed yet.
    double timeIntervalToEnd() const;

    virtual double duration() const = 0;
    virtual void setDuration(double seconds) = 0;
    virtual double pauseTimeStamp() const = 0;
    virtual void setPauseTimeStamp(double timeStamp) = 0;
    // The real start moved later by every pause: start + duration is always the planned end.
    virtual double startTimeStamp() const = 0;
    virtual void setStartTimeStamp(double timeStamp) = 0;
    virtual double skipTimeStamp() const = 0;
    virtual void setSkipTimeStamp(double timeStamp) = 0;
    virtual std::int64_t completionState() const = 0;
    virtual void setCompletionState(std::int64_t state) = 0;
    // Not owned; its owner clears it before letting go.
    virtual ZKTimerDelegate* timerDelegate() const = 0;
    virtual void setTimerDelegate(ZKTimerDelegate* delegate) = 0;
};
