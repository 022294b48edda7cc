/*
 * Carries out timer actions that come from widgets and API links. An action normally waits in the
 * single sync slot so that it acts on current data, though a widget action skips the wait when the
 * last good sync is recent. Before acting, both paths run a tick, so that an interval already over
 * is closed first, and then check the timer's state.
 */
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "shell/KTRootController.h"
#include "shell/ShellUrl.h"
#include "timer/KTPomodoroTimer.h"
#include "util/ZKDate.h"

namespace {
constexpr double kFreshSync = 60;

bool isRunning(const KTPomodoroTimer& timer) {
    return timer.completionState() == ZKTimerState::Running;
}
} // namespace

void KTRootController::handleWidgetActionAfterSync(const std::string& action) {
    auto perform = [this, action] { performWidgetAction(action); };
    // A clock set back makes the time since the sync negative: that sync's age is unknown.
    const double sinceSync = latestSuccessfulSyncDate_ ? ZKDate::date() - *latestSuccessfulSyncDate_ : -1;
    // With a limit of 60, a sync 59 seconds old lets the action run at once, while one exactly 60
    // seconds old asks for a new sync.
    if (sinceSync >= 0 && sinceSync < kFreshSync) {
        perform();
        return;
    }
    // The slot is filled before the sync is requested, so even a sync that ends at once finds the
    // block.
    setSyncCompletionBlock(perform);
    if (storage_) storage_->synchronize();
}

void KTRootController::performWidgetAction(const std::string& action) {
    if (action.empty()) return;
    updateTimers();
    auto timer = currentTimer();
    if (!timer) return;
    const bool rest = timer->isRest();
    const bool running = isRunning(*timer);
    // Each action names the state it expects, so one sent from an outdated widget does nothing.
    // For example, pause-work on work that is already paused matches no branch and returns without
    // a sync.
    if ((action == "start-work" && !rest && !running) || (action == "pause-work" && !rest && running) ||
        (action == "start-rest" && rest && !running) || (action == "skip-rest" && rest && running)) {
        timerViewControllerStartStopTimerButtonPressed();
    } else if (action == "skip-work" && !rest) {
        timerViewControllerSkipButtonPressed();
    } else {
        return;
    }
    if (storage_) storage_->synchronize();
}

void KTRootController::synchronizeForQuit() {
    runSyncCompletionBlock();
    if (storage_) storage_->synchronizeNow();
}

bool KTRootController::handleApiAction(const std::string& url) {
    auto parameters = ShellUrl::apiParameters(url);
    if (!parameters || !parameters->contains("action")) return false;
    handleIncomeActionAfterSync(std::move(*parameters));
    return true;
}

// The parameters must hold "action", which handleApiAction has checked; at() would throw inside
// the block otherwise. An action other than "start" still requests a sync but changes nothing.
void KTRootController::handleIncomeActionAfterSync(std::map<std::string, std::string> parameters) {
    setSyncCompletionBlock([this, parameters = std::move(parameters)] {
        if (parameters.at("action") != "start") return;
        auto id = parameters.find("id");
        startTimerForTaskWithIDAfterFinishSync(
            id == parameters.end() ? std::nullopt : std::optional<std::string>(id->second));
    });
    if (storage_) storage_->synchronize();
}

void KTRootController::startTimerForTaskWithIDAfterFinishSync(const std::optional<std::string>& taskId) {
    auto* list = tasksList();
    if (!list) return;
    // Before the selection changes: an interval whose end passed since the last tick is over, not
    // skipped now, and its record names the task it ran for.
    updateTimers();
    if (taskId) {
        auto task = list->taskByID(*taskId);
        // An unknown task, or one not marked as syncing, ends here with the selection and the
        // timer unchanged.
        if (!task || !task->isSyncingWithPomodoro) {
            const auto& bundle = Bundle::main();
            showAlertWithTitle(bundle.localizedString("Unable to start the timer for the task"),
                               bundle.localizedString("Please check your internet connection. Also make sure "
                                                      "that you use the same account in both applications."));
            return;
        }
        list->setSelectedTaskId(*taskId);
    }
    auto timer = currentTimer();
    if (!timer) return;
    if (timer->isRest()) {
        timer->skip();
        // Fetched again because the skip may leave the list with another timer or none.
        timer = currentTimer();
        if (!timer) return;
    }
    // Read after the skip: skipping a break leaves the next work interval idle, which is started.
    const auto state = timer->completionState();
    // The state was read once, so a resumed timer is not started as well, and one already running
    // is left alone.
    if (state == ZKTimerState::Paused) timer->resume();
    if (state == ZKTimerState::Idle) timer->start();
    updateCurrentController();
    switchToTimerView();
}
