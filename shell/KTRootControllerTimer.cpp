/*
 * Answers the timer screen's questions and button presses, starts and skips intervals, and reacts
 * when one ends. User actions mostly run as blocks that wait for the model to load, so they take
 * their arguments by value and look up the task list and timer inside the block. A choice of task
 * first brings the timers up to date. Callbacks handed to the alert or the task list can outlive
 * the controller, so they hold a weak copy of alive_ and touch the controller only while it locks.
 */
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "settings/KTAppSettings.h"
#include "shell/KTRootController.h"
#include "timer/KTPomodoroTimer.h"
#include "util/ZKDate.h"

#include <algorithm>

namespace {
// Seconds past the planned end at which timerCompleted stops reacting. With an end due at 100, a
// tick at 102.9 still plays the sound and checks the daily target; one at 103 does neither.
constexpr double kLateCompletion = 3;
constexpr double kRateOfferDelay = 0.3;
constexpr double kTargetMessageDelay = 0.5;
constexpr double kSkipQuestionDelay = 0.1;

// The English text is itself the lookup key, so rewording a message at a call site changes which
// translation is looked up.
std::string localized(const char* text) {
    return Bundle::main().localizedString(text);
}
} // namespace

// A null timer gives a mark with an empty weak pointer, which matches no timer. The mark does not
// keep the timer alive.
KTRootController::IntervalMark KTRootController::markOf(const std::shared_ptr<KTPomodoroTimer>& timer) {
    IntervalMark mark;
    if (!timer) return mark;
    mark.timer = timer;
    mark.startTimeStamp = timer->startTimeStamp();
    mark.roundIndex = timer->roundIndex();
    mark.isRest = timer->isRest();
    return mark;
}

// The same timer object can move on to another interval, so the pointer alone is not enough: start
// time, round and kind must agree too.
bool KTRootController::IntervalMark::matches(const std::shared_ptr<KTPomodoroTimer>& current) const {
    return current && timer.lock() == current && current->startTimeStamp() == startTimeStamp &&
           current->roundIndex() == roundIndex && current->isRest() == isRest;
}

// ---- Timer screen -----------------------------------------------------------------------------

std::string KTRootController::timerViewControllerSelectedTaskID() const {
    auto* list = tasksList();
    return list ? list->selectedTaskId() : std::string();
}

std::uint64_t KTRootController::timerViewControllerTodayCompletedPomodoros() const {
    auto* list = tasksList();
    return list ? list->completedPomodorosCountToday() : 0;
}

// Skip is offered for a work interval that is active and for a rest that is not. Without a timer
// it stays hidden.
bool KTRootController::timerViewControllerShouldHideSkipButton() const {
    auto timer = currentTimer();
    if (!timer) return true;
    return timer->isRest() ? timer->isTimerActive() : !timer->isTimerActive();
}

std::optional<std::vector<KTTasksListModel::Task>>
KTRootController::timerViewControllerTaskTitlesAndIDs() const {
    auto* list = tasksList();
    if (!list) return std::nullopt;
    const std::string selected = list->selectedTaskId();
    auto shown = list->filteredActiveTasks();
    std::vector<KTTasksListModel::Task> entries;
    const bool selectedShown =
        std::any_of(shown.begin(), shown.end(), [&](const auto& task) { return task.id == selected; });
    // A filter or search can hide the selected task, yet the screen must still be able to show it,
    // so it goes in front. With "c" selected and a, b shown the result is c, a, b; with b selected
    // the list order stays. An id the list does not know adds nothing.
    if (!selected.empty() && !selectedShown) {
        if (auto task = list->taskByID(selected)) entries.push_back(*task);
    }
    entries.insert(entries.end(), shown.begin(), shown.end());
    return entries;
}

void KTRootController::selectTaskCaughtUp(KTTasksListModel& list, const std::string& id) {
    updateTimers(); // what ended before is recorded for the task it ran for
    list.setSelectedTaskId(id);
}

void KTRootController::timerViewControllerSetSelectedTaskID(const std::string& id) {
    completeOperationWithBlockAfterModelLoading([this, id] {
        if (auto* list = tasksList()) selectTaskCaughtUp(*list, id);
    });
}

void KTRootController::timerViewControllerCompleteSelectedTask() {
    completeOperationWithBlockAfterModelLoading([this] {
        auto* list = tasksList();
        if (!list) return;
        // The selection is read when the block runs, not when the button was pressed. The default
        // task is left as it is.
        auto task = list->taskByID(list->selectedTaskId());
        if (task && !task->isDefaultTask) list->completeTaskAndUpdateSelected(task->id);
    });
}

void KTRootController::timerViewControllerStartStopTimerButtonPressed() {
    completeOperationWithBlockAfterModelLoading([this] {
        auto timer = currentTimer();
        if (!timer) return;
        timer->timerButtonSelector();
        // The press has already taken effect here, so the condition holds when it left a break
        // running, not when it stopped one.
        if (timer->isRest() && timer->completionState() == ZKTimerState::Running)
            after(kRateOfferDelay, [this] { services_.makerServices.offerToRateAtPoint(0); });
    });
}

void KTRootController::startTimer() {
    completeOperationWithBlockAfterModelLoading([this] {
        if (auto timer = currentTimer()) timer->timerButtonSelector();
    });
}

void KTRootController::timerViewControllerAddTaskWithTitle(const std::string& title,
                                                           std::function<void(bool)> completion) {
    // During a load the whole call is queued and made again afterwards, so the list is first asked
    // for once the model is there.
    if (isModelLoading()) {
        completeOperationWithBlockAfterModelLoading(
            [this, title, completion] { timerViewControllerAddTaskWithTitle(title, completion); });
        return;
    }
    auto* list = tasksList();
    if (!list) {
        if (completion) completion(false);
        return;
    }
    std::weak_ptr<char> alive = alive_;
    // The answer may come much later, after a question to the user, so the list is looked up
    // again. The completion is called even when the controller is gone, and then still reports
    // whether a task was added.
    list->addTaskWithCheckAndCompletion([this, alive, title, completion](std::optional<std::string> id) {
        if (id && alive.lock()) {
            if (auto* current = tasksList()) {
                current->setTaskTitle(*id, title);
                current->setSelectedTaskId(*id);
            }
        }
        if (completion) completion(id.has_value());
    });
}

// ---- Starting and skipping --------------------------------------------------------------------

void KTRootController::taskViewStartPomodoroForTask(const std::string& taskId) {
    completeOperationWithBlockAfterModelLoading([this, taskId] {
        auto* list = tasksList();
        if (!list) return;
        // The task is selected before the start, so that the new interval begins with that task
        // chosen.
        selectTaskCaughtUp(*list, taskId);
        startNewPomodoroForTask();
    });
}

void KTRootController::startNewPomodoroForTask() {
    if (auto timer = currentTimer()) timer->startSkipRest(true);
    switchToTimerView();
}

// A rest is skipped at once. A work interval is paused and the user is asked first; the answer
// then skips it or resumes it.
void KTRootController::skipCurrentPomodoro() {
    auto timer = currentTimer();
    if (!timer) return;
    if (timer->isRest()) {
        timer->skip();
        return;
    }
    // Remembered so that Cancel does not set going an interval the user had already paused. The
    // mark is taken after the pause and so describes the interval as the question finds it.
    const bool wasRunning = timer->completionState() == ZKTimerState::Running;
    if (wasRunning) timer->pause();
    // Timers keep running while the question shows: the answer acts only on the interval asked about.
    const IntervalMark mark = markOf(timer);
    std::weak_ptr<char> alive = alive_;
    auto answered = [this, alive, mark, wasRunning](int button) {
        if (!alive.lock()) return;
        auto current = currentTimer();
        const bool same = mark.matches(current);
        if (button == 0) {
            // Resuming also needs the timer to be still paused, since it may have been started
            // again while the question was open. The refresh below runs even when the interval has
            // changed.
            if (same) current->skip();
        } else if (wasRunning && same && current->completionState() == ZKTimerState::Paused) {
            current->resume();
        }
        userDidstartStopTimer();
        updateCurrentController();
    };
    after(kSkipQuestionDelay, [answered] {
        AlertPort* port = AlertPort::shared();
        // With nobody to show the question, it counts as Cancel, so the interval paused above does
        // not stay stopped.
        if (!port) return answered(1);
        AlertPort::Alert alert;
        alert.message = localized("Are you sure you want to skip the current interval?");
        // The order matters: the answer is the button's index, and 0 means Skip.
        alert.buttons = {localized("Skip"), localized("Cancel")};
        alert.style = AlertPort::Style::Warning;
        port->show(alert, answered);
    });
    services_.application.activate();
    userDidstartStopTimer();
}

// ---- Completion -------------------------------------------------------------------------------

void KTRootController::timerCompleted(KTPomodoroTimer& timer) {
    // An end noticed late (the computer slept through it) passes without sound or message.
    if (ZKDate::date() - (timer.startTimeStamp() + timer.duration()) >= kLateCompletion) return;
    auto* list = tasksList();
    auto* s = settings();
    // The check for a positive target also keeps the remainder below from dividing by zero. Rests
    // do not count towards it.
    if (list && s && s->pomodorosPerDay() > 0 && !timer.isRest()) {
        // The interval that has just ended is not counted yet.
        const auto count = list->completedPomodorosCountToday() + 1;
        // Each multiple of the target is celebrated: with a target of 4 and 3 counted so far, this
        // interval makes 4, and the message comes again at 8.
        if (count % s->pomodorosPerDay() == 0) targetReached();
    }
    if (s && s->soundNotificationAboutFinishOSX()) {
        if (timer.isRest()) {
            services_.audioPlayer.playSoundAtIndex(s->soundRestFinishedIndex());
        } else {
            services_.audioPlayer.playSoundAtIndex(s->soundPomodoroFinishedIndex());
            promoOnWorkIntervalCompletion();
        }
    }
    updateCurrentController();
}

void KTRootController::targetReached() {
    AlertPort* port = AlertPort::shared();
    // Whether the application is active is decided now, not when the delayed message appears.
    if (!port || !port->isApplicationActive()) return;
    after(kTargetMessageDelay, [] { showAlert(localized("Congratulations! You have reached the target.")); });
}

void KTRootController::promoOnWorkIntervalCompletion() {
    // Once the tick that ended the interval has returned: the prompt waits in a modal loop, and
    // the tick's timer does not fire again before its own call is over, so the break would run
    // unseen behind the prompt.
    after(0, [this] { services_.makerServices.offerToRateAtPoint(0); });
}
