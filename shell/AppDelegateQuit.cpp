/*
 * Carries a quit from the first request to the terminate call, in two passes through requestQuit.
 * The first pass settles what happens to a running timer, then waitForSyncThenQuit announces the
 * quit and arms a fallback. The finished sync or the fallback, whichever is first, brings
 * synchronizationFinished, which sets terminateConfirmed_ and calls requestQuit again to tear down
 * and terminate.
 */
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"
#include "shell/DYTerminateAlert.h"
#include "timer/KTPomodoroTimer.h"
#include "util/ZKDate.h"

#include <algorithm>

namespace {
constexpr double kQuitFallback = 10;
constexpr double kWidgetReloadGrace = 1.5;

// Any other value, Cancel included, lets the question be asked.
bool isRemembered(std::int64_t answer) {
    return answer == DYTerminateAlert::StopTimerAndQuit ||
           answer == DYTerminateAlert::QuitAndLeaveTimerRunning;
}
} // namespace

void AppDelegate::requestQuit(QuitRequest request) {
    if (terminateConfirmed_) {
        ports_.status.remove();
        stopObserving();
        ports_.application.terminate();
        return;
    }
    // Reads the pointer directly, so quitting before the model was loaded does not load it.
    auto timer = navigationController_ ? navigationController_->currentTimer() : nullptr;
    const bool running = timer && timer->completionState() == ZKTimerState::Running;
    if (running && request == QuitRequest::Ask) {
        // A repeated request adds no second question, while LeaveTimerRunning bypasses this branch
        // and goes ahead.
        if (questionOpen_) return;
        const auto mark = KTRootController::markOf(timer);
        const auto remembered = DYTerminateAlert::rememberedAnswer(defaults_);
        if (isRemembered(remembered)) {
            actOnQuitAnswer(remembered, mark);
            return;
        }
        questionOpen_ = true;
        // The answer may come after this object is gone, so the callback checks this before
        // touching a member.
        std::weak_ptr<char> alive = alive_;
        DYTerminateAlert::run(
            [this, alive, mark](DYTerminateAlert::Answer answer) {
                if (!alive.lock()) return;
                questionOpen_ = false;
                actOnQuitAnswer(answer, mark);
            },
            defaults_);
        return;
    }
    waitForSyncThenQuit();
}

void AppDelegate::actOnQuitAnswer(std::int64_t answer, const KTRootController::IntervalMark& mark) {
    if (answer == DYTerminateAlert::Cancel) return;
    if (answer == DYTerminateAlert::StopTimerAndQuit) {
        auto timer = navigationController_ ? navigationController_->currentTimer() : nullptr;
        // The interval asked about ended or was replaced while the question showed: ask afresh.
        if (!mark.matches(timer)) return requestQuit(QuitRequest::Ask);
        if (timer->isRest()) {
            // With auto-repeat off during the skip no next interval starts.
            auto* s = navigationController_->settings();
            const bool autorepeat = s && s->isAutorepeatEnabled();
            if (autorepeat) s->setIsAutorepeatEnabled(false);
            timer->skip();
            if (autorepeat) s->setIsAutorepeatEnabled(true);
        } else {
            timer->pause();
        }
        ports_.widgetReload.reloadAllWidgets();
    }
    waitForSyncThenQuit();
}

void AppDelegate::waitForSyncThenQuit() {
    ports_.application.removeScheduledNotifications();
    // Set before the post below: a sync that finishes during the post would otherwise be ignored
    // by synchronizationFinished.
    waitingForSync_ = true;
    // What was typed last goes into the final sync.
    ports_.status.endEditing();
    NotificationCenter::defaultCenter().post(kWantsTerminateNotification);
    // A second request re-arms the fallback, but the first still ends the wait.
    if (!finalSyncDeadline_) finalSyncDeadline_ = ZKDate::date() + kQuitFallback;
    after(kQuitFallback, [this] { synchronizationFinished(); });
}

double AppDelegate::syncTimeLeft() const {
    if (!finalSyncDeadline_) return 0;
    // Four seconds into the wait this gives 6; past the deadline it gives 0.
    return std::clamp(*finalSyncDeadline_ - ZKDate::date(), 0.0, kQuitFallback);
}

void AppDelegate::synchronizationFinished() {
    if (!waitingForSync_) return;
    waitingForSync_ = false;
    double delay = 0;
    // A reload requested 0.4 s ago leaves a delay of 1.1 s; one from 3 s ago, or none, leaves 0.
    if (auto latest = ports_.widgetReload.latestReloadInit())
        delay = std::clamp(kWidgetReloadGrace - (ZKDate::date() - *latest), 0.0, kWidgetReloadGrace);
    after(delay, [this] {
        terminateConfirmed_ = true;
        requestQuit(QuitRequest::LeaveTimerRunning);
    });
}
