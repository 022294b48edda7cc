/*
 * Connects a stack of screens to the task and timer model, and both to the notification center and
 * the main window's owner. Screen moves are guarded by the stack depth: 1 is the filter panel
 * alone, 2 adds the task list, 3 the timer, and a request that doesn't fit the depth does nothing.
 * Model changes arrive through treeItemDidEvent and the property callback, which pass them to
 * KTRootController and refresh the screens that show the data. Timer changes while the window is
 * hidden go through replanNotificationsIfHidden to windowResignKey, which clears the plan before
 * updateLocalPushNotifications fills it again.
 */
#include "app/ui/KTNavigationController.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKFunctions.h"
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/KTTask.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"
#include "util/CalendarHelpers.h"

namespace {

std::string localized(const char* text) {
    return Bundle::main().localizedString(text);
}

// Two missing dates are the same day; one missing is not.
bool sameDay(const Value& a, const Value& b) {
    if (!a.isDate() || !b.isDate()) return a.isDate() == b.isDate();
    // The time of day is dropped first, so 09:00 and 17:00 on one date compare equal.
    return CalendarHelpers::dateWithNoTime(a.dateValue()) == CalendarHelpers::dateWithNoTime(b.dateValue());
}

struct NotificationTexts {
    const char* title;
    const char* text;
};

// The texts are keys that the caller still has to localize. A null title makes
// updateLocalPushNotifications use its fixed title, and an empty result makes it skip the entry.
std::optional<NotificationTexts> textsFor(std::int32_t type) {
    switch (type) {
    case KTLocalPushNotificationConfigurator::ShortBreakFollows:
        return NotificationTexts{nullptr, "Time to take a break!"};
    case KTLocalPushNotificationConfigurator::LongBreakFollows:
        return NotificationTexts{nullptr, "Time to take a long break!"};
    case KTLocalPushNotificationConfigurator::WorkFollows:
        return NotificationTexts{nullptr, "Time to work!"};
    case KTLocalPushNotificationConfigurator::DailyGoalReached:
        return NotificationTexts{"Congratulations!", "You have reached the target."};
    default:
        return std::nullopt;
    }
}

} // namespace

// The filter panel is made from the parameter, not from screens_, because bases are initialized
// before members. The factory receives a controller that is still being built, so it may keep the
// reference but must not call into it.
KTNavigationController::KTNavigationController(KTScreenFactory& screens,
                                               UserNotificationCenter& notifications, Factories factories,
                                               Services services)
    : ZKNavigationController(screens.makeFilterController(*this)),
      KTRootController(std::move(factories), services), screens_(screens), notifications_(notifications) {
    filterController()->setDataSource(this);
    pushTasksViewControllerAnimated(false);
    // This check and the three observers below capture this, so the destructor has to withdraw
    // them all.
    notifications_.setPresentationCheck(
        [this](const UserNotificationCenter::Notification& n) { return shouldPresentNotification(n); });
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(AppDelegate::kWantsTerminateNotification, nullptr,
                                            [this](const Notification&) { appWillResignActive(); }));
    observers_.push_back(center.addObserver(AppDelegate::kDidBecomeActiveNotification, nullptr,
                                            [this](const Notification&) { didBecomeActive(); }));
    observers_.push_back(center.addObserver(AppDelegate::kDidResignActiveNotification, nullptr,
                                            [this](const Notification&) { windowResignKey(); }));
}

// Screens are shared and may outlive the controller, so their pointers back to it are cleared once
// the callbacks are withdrawn.
KTNavigationController::~KTNavigationController() {
    for (auto token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    notifications_.setPresentationCheck(nullptr);
    for (const auto& screen : controllersArray())
        if (auto* base = dynamic_cast<KTBaseViewController*>(screen.get())) base->setDataSource(nullptr);
    // After a return to the filter panel the task list is off the stack and held here, where the
    // loop above doesn't reach it.
    if (tasksViewController_) tasksViewController_->setDataSource(nullptr);
}

void KTNavigationController::setNavigationDelegate(KTNavigationControllerDelegate* delegate) {
    // Kept here with its full type for the details and appearance calls; the base receives the
    // same object for its own needs.
    delegate_ = delegate;
    setDelegate(delegate);
}

KTBaseViewController* KTNavigationController::filterController() const {
    // The cast is unchecked: it relies on the bottom of the stack staying the panel given to the
    // base constructor, and on the stack not being empty.
    return static_cast<KTBaseViewController*>(controllersArray().front().get());
}

KTTimerScreen* KTNavigationController::timerViewController() const {
    // Looks at the top screen alone and gives null when that is another kind, so callers must test
    // the result.
    return dynamic_cast<KTTimerScreen*>(currentController());
}

// ---- Screen moves -----------------------------------------------------------------------------

void KTNavigationController::pushTasksViewControllerAnimated(bool animated) {
    // The task list may sit only directly on the filter panel. The check also stops the same
    // screen object from being pushed twice.
    if (controllersArray().size() != 1) return;
    if (!tasksViewController_) {
        tasksViewController_ = screens_.makeTasksViewController(*this);
        tasksViewController_->setDataSource(this);
    }
    pushViewController(tasksViewController_, animated);
}

void KTNavigationController::pushTimerViewControllerAnimated(bool animated) {
    // From depth 1 the task list goes in first, unanimated, so the depth runs 1, 2, 3. At depth 3
    // the next check returns early and leaves the present timer screen and the details window as
    // they are.
    if (controllersArray().size() == 1) pushTasksViewControllerAnimated(false);
    if (controllersArray().size() != 2) return;
    auto timer = screens_.makeTimerViewController(*this);
    timer->setDataSource(this);
    pushViewController(timer, animated);
    if (delegate_) delegate_->navigationControllerHideDetails();
}

void KTNavigationController::switchToTimerView() {
    if (controllersArray().size() == 2) pushTimerViewControllerAnimated(true);
}

void KTNavigationController::showTaskList() {
    // Depth 2 already shows the list and needs no move; a deeper stack goes back to the kept
    // screen object.
    const auto count = controllersArray().size();
    if (count == 1)
        pushTasksViewControllerAnimated(true);
    else if (count >= 3)
        popToViewController(tasksViewController_.get());
}

void KTNavigationController::showReports() {
    // Does nothing when a timer screen is already up, so in both cases the press below goes to the
    // screen on top.
    pushTimerViewControllerAnimated(true);
    if (auto* timer = timerViewController()) timer->reportsButtonDidPressed();
}

void KTNavigationController::showPreferences() {
    pushTimerViewControllerAnimated(true);
    if (auto* timer = timerViewController()) timer->settingsButtonDidPressed();
}

void KTNavigationController::popViewController() {
    // The base must pop first: only then is currentController() the screen that was uncovered.
    ZKNavigationController::popViewController();
    currentController()->update();
}

// ---- Activation and quit ----------------------------------------------------------------------

void KTNavigationController::didBecomeActive() {
    removeAllNotifications();
    // The flag is never reset, so the first activation moves to the timer and later ones keep the
    // screen the user left.
    if (becameActiveBefore_) return;
    becameActiveBefore_ = true;
    pushTimerViewControllerAnimated(false);
}

void KTNavigationController::windowResignKey() {
    // Clearing comes before the settings test, so with the setting off nothing planned earlier
    // remains.
    removeAllNotifications();
    auto* s = settings();
    if (s && s->notifyAboutFinishOnOSX()) updateLocalPushNotifications();
}

void KTNavigationController::appWillResignActive() {
    removeAllNotifications();
    synchronizeForQuit();
}

void KTNavigationController::removeAllNotifications() {
    notifications_.removeAllScheduledNotifications();
}

void KTNavigationController::replanNotificationsIfHidden() {
    // Without a data source appIsActive() is false, which counts as hidden.
    if (!appIsActive()) windowResignKey();
}

// ---- Answers to the screens -------------------------------------------------------------------

void KTNavigationController::tasksViewControllerNeedSync() {
    if (storage()) storage()->synchronize();
}

void KTNavigationController::tasksViewControllerShowHideDetails() {
    if (delegate_) delegate_->navigationControllerShowHideDetails();
}

bool KTNavigationController::tasksViewControllerIsShowDetails() {
    return delegate_ && delegate_->navigationControllerIsShowDetails();
}

void KTNavigationController::tasksViewControllerUpdateDetails() {
    if (delegate_) delegate_->navigationControllerUpdateDetails();
}

// The answer may come before this method returns or later from the alert, so the caller must be
// ready for both.
void KTNavigationController::tasksViewControllerShouldReorderTasks(std::function<void(bool)> answer) {
    auto* list = tasksList();
    if (!list || !list->isFilterEnabled()) return answer(true);
    AlertPort* port = AlertPort::shared();
    // With no means of asking, the filters stay on and the reorder is refused.
    if (!port) return answer(false);
    AlertPort::Alert alert;
    alert.message = localized("To reorder tasks, you should disable filters first.");
    // The order matters: the callback takes index 0 as consent to disable the filters.
    alert.buttons = {localized("Disable Filters"), localized("Cancel")};
    alert.style = AlertPort::Style::Warning;
    // The controller may be gone when the user replies, so the callback checks this token before
    // it uses this.
    std::weak_ptr<char> alive = aliveToken();
    port->show(alert, [this, alive, answer](int button) {
        // The list is read afresh: a load while the question showed may have replaced it.
        auto* current = alive.lock() ? tasksList() : nullptr;
        if (button != 0 || !current) return answer(false);
        // The filters must go before the answer, as the caller may start to reorder as soon as it
        // hears true.
        current->resetFilters();
        answer(true);
    });
}

QWidget* KTNavigationController::attachmentWindow() {
    return dataSource_ ? dataSource_->attachmentWindow() : nullptr;
}

// ---- Commands ---------------------------------------------------------------------------------

void KTNavigationController::startTimer() {
    // The timer has to change first, because the new plan is read from its state. The same order
    // holds for a skip.
    KTRootController::startTimer();
    replanNotificationsIfHidden();
}

void KTNavigationController::skipCurrentPomodoro() {
    KTRootController::skipCurrentPomodoro();
    replanNotificationsIfHidden();
}

void KTNavigationController::deleteButtonPressed() {
    // The task list screen exists even while covered or off the stack; this test keeps the command
    // from acting on a list that isn't on top.
    if (currentController() == tasksViewController_.get()) tasksViewController_->deleteButtonPressed();
}

void KTNavigationController::pasteFromBuffer() {
    if (currentController() == tasksViewController_.get()) tasksViewController_->pasteFromBuffer();
}

void KTNavigationController::updateCurrentController() {
    currentController()->update();
}

void KTNavigationController::updateTimerScreenOnTop() {
    if (auto* timer = timerViewController()) timer->update();
}

void KTNavigationController::updateTaskList() {
    // The model is re-read before the screens are refreshed, or they would draw the old tasks.
    if (auto* list = tasksList()) list->update();
    tasksViewController_->update();
    updateTimerScreenOnTop();
}

// ---- Notifications ----------------------------------------------------------------------------

void KTNavigationController::updateLocalPushNotifications() {
    auto timer = currentTimer();
    auto* list = tasksList();
    // Nothing is removed here, so the caller must clear the earlier plan first, as windowResignKey
    // does, or entries would be scheduled again on top of it.
    if (!timer || !list || timer->completionState() != ZKTimerState::Running) return;
    for (const auto& entry : list->localPushNotificationsArray()) {
        const auto texts = textsFor(entry.type);
        if (!texts) continue;
        notifications_.scheduleNotification(
            {texts->title ? localized(texts->title) : "Trellune", localized(texts->text), entry.timeStamp});
    }
}

bool KTNavigationController::shouldPresentNotification(const UserNotificationCenter::Notification& n) {
    // Titles are scheduled in localized form, so the comparison localizes too. The key must stay
    // equal to the DailyGoalReached title in textsFor.
    return n.title == localized("Congratulations!") || !appIsActive();
}

// ---- Model and storage ------------------------------------------------------------------------

void KTNavigationController::stopUpdate() {
    KTRootController::stopUpdate();
    // Searches the whole stack, since the user may have moved on to the timer after
    // treeItemStartSync switched the loader on.
    for (const auto& screen : controllersArray())
        if (auto* tasks = dynamic_cast<KTTasksScreen*>(screen.get())) tasks->setAnimateLoader(false);
    NotificationCenter::defaultCenter().post(AppDelegate::kFinishSyncNotification);
}

std::string KTNavigationController::searchString() {
    return tasksViewController_ ? tasksViewController_->searchString() : std::string();
}

void KTNavigationController::treeItemStartSync() {
    if (currentController() == tasksViewController_.get()) tasksViewController_->setAnimateLoader(true);
}

void KTNavigationController::treeItemNetworkStorageDidUpdate() {
    // The root controller handles the load before the plan is rebuilt.
    KTRootController::treeItemNetworkStorageDidUpdate();
    replanNotificationsIfHidden();
}

void KTNavigationController::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    if (type == ZKTreeItemEventType::ChildAdded || type == ZKTreeItemEventType::ChildDeleted) {
        if (dynamic_cast<HVLinkForTag*>(item)) {
            filterController()->update();
            tasksViewController_->update();
        } else if (dynamic_cast<KTPomodoro*>(item) || dynamic_cast<KTTask*>(item)) {
            tasksViewController_->update();
            updateTimerScreenOnTop();
        }
    }
    // Reached for every event, including types and items that refresh no screen above.
    KTRootController::treeItemDidEvent(item, type);
}

void KTNavigationController::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                                  const std::string& key,
                                                                                  const Value& oldValue,
                                                                                  const Value& newValue) {
    // The root controller sees each change first, even one with a null item, which the screens
    // ignore.
    KTRootController::treeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue, newValue);
    if (!item) return;
    if (item == settings()) {
        if (key == "appAppearance" && delegate_) delegate_->applyAppearanceSettings();
        if (key == "runOnStart") screens_.settingsDidChangeBehindTheWindow();
        return;
    }
    if (!dynamic_cast<KTTask*>(item)) return;
    if (key == "dueDate") {
        // Moving a due time within one date ends here; a new day, or a date set or cleared,
        // refreshes both screens.
        if (sameDay(oldValue, newValue)) return;
        filterController()->update();
        tasksViewController_->update();
    } else if ((key == "expectedIntervals" && oldValue.toInt64() != newValue.toInt64()) ||
               (key == "title" && !stringsEqual(oldValue.text(), newValue.text(), true))) {
        // Reached only when the value really differs: writing 4 over 4 expected intervals causes
        // no refresh.
        tasksViewController_->update();
    }
}
