/*
 * Moves a timer between its states on top of the accessors an implementer supplies. Each operation
 * checks the state, reads the clock where it needs it, stores the result and then tells the
 * delegate, if there is one. Nothing here schedules itself, so a running timer completes only when
 * tick is called after its planned end.
 */
#include "timer/ZKTimerProtocol.h"

#include "timer/ZKTimerDelegate.h"
#include "util/ZKDate.h"

void ZKTimerProtocol::tick() {
    if (completionState() != ZKTimerState::Running) return;
    // With start 1000 and duration 1500, a tick at 2500 leaves 0 and returns; one at 2503 finds -3
    // and reports 2500. The negated test also returns for NaN.
    if (!(timeIntervalToEnd() < 0)) return;
    setCompletionState(ZKTimerState::Completed);
    if (ZKTimerDelegate* delegate = timerDelegate())
        delegate->timerCompletedAtTime(*this, startTimeStamp() + duration());
}

// Works from every state and does not tell the delegate. A finished or skipped timer has to pass
// through here before start accepts it, since start needs Idle.
void ZKTimerProtocol::resetTimer() {
    setCompletionState(ZKTimerState::Idle);
    setSkipTimeStamp(0);
    setPauseTimeStamp(0);
    setStartTimeStamp(0);
}

void ZKTimerProtocol::configureWithTimerConfigurator(const ZKTimerConfigurationObject& configuration) {
    setDuration(configuration.duration);
}

void ZKTimerProtocol::start() {
    if (!canStart()) return;
    const double now = ZKDate::date();
    setCompletionState(ZKTimerState::Running);
    setStartTimeStamp(now);
    if (ZKTimerDelegate* delegate = timerDelegate()) delegate->timerStarted(*this);
}

void ZKTimerProtocol::pause() {
    if (!canPause()) return;
    const double now = ZKDate::date();
    setCompletionState(ZKTimerState::Paused);
    setPauseTimeStamp(now);
    if (ZKTimerDelegate* delegate = timerDelegate()) delegate->timerPaused(*this);
}

void ZKTimerProtocol::resume() {
    if (!canResume()) return;
    const double now = ZKDate::date();
    setCompletionState(ZKTimerState::Running);
    // Started at 1000, paused at 1300 and resumed at 1400, the start becomes 1100: 300 seconds
    // still count as elapsed. The old pause stamp stays, but is read only while paused.
    setStartTimeStamp(startTimeStamp() + (now - pauseTimeStamp()));
    if (ZKTimerDelegate* delegate = timerDelegate()) delegate->timerResumed(*this);
}

void ZKTimerProtocol::skip() {
    if (!canSkip()) return;
    const double now = ZKDate::date();
    // Worked out before the state changes, because it depends on whether the timer is still
    // paused. Started at 1000, paused at 1300 and skipped at 1400, it gives 1100, which keeps the
    // 300 seconds worked.
    const double start =
        completionState() == ZKTimerState::Paused ? startTimeStamp() + (now - pauseTimeStamp()) : now;
    setStartTimeStamp(start);
    setCompletionState(ZKTimerState::Skipped);
    setSkipTimeStamp(ZKDate::date());
    if (ZKTimerDelegate* delegate = timerDelegate()) delegate->timerSkiped(*this);
}

bool ZKTimerProtocol::canSkip() const {
    const std::int64_t state = completionState();
    return state != ZKTimerState::Completed && state != ZKTimerState::Skipped;
}

double ZKTimerProtocol::timeIntervalFromStart() const {
    switch (completionState()) {
    case ZKTimerState::Idle:
        return 0;
    case ZKTimerState::Running:
        return ZKDate::date() - startTimeStamp();
    case ZKTimerState::Paused:
        return pauseTimeStamp() - startTimeStamp();
    case ZKTimerState::Completed:
        return duration();
    case ZKTimerState::Skipped:
        return skipTimeStamp() - startTimeStamp();
    default:
        return 0;
    }
}

double ZKTimerProtocol::timeIntervalToEnd() const {
    const double end = startTimeStamp() + duration();
    switch (completionState()) {
    case ZKTimerState::Idle:
        return duration();
    case ZKTimerState::Running:
        return end - ZKDate::date();
    case ZKTimerState::Paused:
        return end - pauseTimeStamp();
    case ZKTimerState::Completed:
        return 0;
    case ZKTimerState::Skipped:
        // The part left unworked: 1200 of 1500 seconds when 300 were worked before the skip.
        return end - skipTimeStamp();
    default:
        return 0;
    }
}
