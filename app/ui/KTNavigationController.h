#pragma once

#include "app/ui/KTScreens.h"
#include "app/ui/ZKNavigationController.h"
#include "platform/desktop/UserNotificationCenter.h"
#include "services/ZKNewsCenter.h"
#include "screens/KTTimerViewControllerDelegate.h"
#include "shell/KTRootController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

// What the navigation controller asks of the main window's owner.
class KTNavigationControllerDataSource {
  public:
    virtual ~KTNavigationControllerDataSource() = default;
    // The attached main window; null before its first opening.
    virtual QWidget* attachmentWindow() = 0;
    // Whether the main window is shown.
    virtual bool appIsActive() = 0;
};

// The main window's owner, which also hosts the task details window.
class KTNavigationControllerDelegate : public ZKNavigationControllerDelegate {
  public:
    virtual void navigationControllerShowHideDetails() = 0;
    virtual void navigationControllerHideDetails() = 0;
    virtual bool navigationControllerIsShowDetails() = 0;
    virtual void navigationControllerUpdateDetails() = 0;
    // The look ("appAppearance") changed.
    virtual void applyAppearanceSettings() = 0;
};

// The main window's content: the stack [filter panel, task list, timer screen] over the root
// controller's model. The filter panel is the root; the task list is pushed at creation and kept
// for the run; a timer screen is made at every push and released when it leaves the stack by any
// route. It refreshes the shown screens on model changes and keeps the planned end-of-interval
// notifications in step with the timer while the main window is hidden:
//   - resigning active plans them when "notifyAboutFinishOnOSX" is on;
//   - becoming active, a quit request, and every re-plan remove the planned ones first;
//   - a start/stop, skip or data load while hidden plans again, also only with the setting on;
//   - when one comes due, "Congratulations!" is shown always, the others only while hidden.
// It observes "ZKAppWantsTerminate" and the application's activation notifications for its life.
// Main thread only.
class KTNavigationController : public ZKNavigationController,
                               public KTRootController,
                               public KTBaseViewControllerDataSource,
                               public KTTimerViewControllerDataSource,
                               public KTTimerViewControllerDelegate {
  public:
    KTNavigationController(KTScreenFactory& screens, UserNotificationCenter& notifications,
                           Factories factories, Services services);
    ~KTNavigationController() override;

    // Both held weakly; cleared by their owner before it goes.
    void setNavigationDataSource(KTNavigationControllerDataSource* dataSource) { dataSource_ = dataSource; }
    void setNavigationDelegate(KTNavigationControllerDelegate* delegate);
    // What the timer screen's Quit asks for: the application's quit request.
    void setQuitRequest(std::function<void()> quit) { quit_ = std::move(quit); }

    KTBaseViewController* filterController() const;
    KTTasksScreen* tasksViewController() const { return tasksViewController_.get(); }
    // The timer screen while it is on the stack.
    KTTimerScreen* timerViewController() const;

    // ---- Screen moves -------------------------------------------------------------------------
    void pushTasksViewControllerAnimated(bool animated);
    void pushTimerViewControllerAnimated(bool animated);
    void switchToTimerView() override;
    void showTaskList();
    void showReports();
    void showPreferences();
    // Also refreshes the screen that comes back on top.
    void popViewController() override;

    // ---- Activation and quit ------------------------------------------------------------------
    void didBecomeActive();
    // The application resigned active.
    void windowResignKey();
    // A quit was requested: no planned notifications, a sync at once.
    void appWillResignActive();

    // ---- Answers to the screens ---------------------------------------------------------------
    void tasksViewControllerTimerButtonDidPressed() { pushTimerViewControllerAnimated(true); }
    void tasksViewControllerFilterButtonDidPressed() { popToRootViewController(); }
    void tasksViewControllerNeedSync();
    void tasksViewControllerShowHideDetails();
    bool tasksViewControllerIsShowDetails();
    void tasksViewControllerUpdateDetails();
    // Answers at once without a due-date or tag filter; otherwise asks to disable the filters.
    void tasksViewControllerShouldReorderTasks(std::function<void(bool)> answer);
    void filterControllerBackButtonDidPress() { pushTasksViewControllerAnimated(true); }
    QWidget* attachmentWindow();

    KTTasksListModel* tasksList() const override { return KTRootController::tasksList(); }
    KTAppSettings* appSettings() const override { return settings(); }
    std::uint64_t timerViewControllerTodayCompletedPomodoros() const override {
        return KTRootController::timerViewControllerTodayCompletedPomodoros();
    }

    // ---- The timer screen's actions -----------------------------------------------------------
    void timerViewControllerSetSelectedTaskID(const std::string& id) override {
        KTRootController::timerViewControllerSetSelectedTaskID(id);
    }
    void timerViewControllerStartStopTimerButtonPressed() override {
        KTRootController::timerViewControllerStartStopTimerButtonPressed();
    }
    void timerViewControllerSkipButtonPressed() override { skipCurrentPomodoro(); }
    void timerViewControllerAddTaskWithTitle(const std::string& title,
                                             std::function<void(bool)> completion) override {
        KTRootController::timerViewControllerAddTaskWithTitle(title, std::move(completion));
    }
    void timerViewControllerTasksListButtonDidPressed() override { popViewController(); }
    void timerViewControllerTimerSchedule() override {}
    void timerViewControllerShowReports() override { screens_.showWindow(KTScreenFactory::Window::Reports); }
    void timerViewControllerShowSettings() override {
        screens_.showWindow(KTScreenFactory::Window::Settings);
    }
    void timerViewControllerShowAbout() override { screens_.showWindow(KTScreenFactory::Window::About); }
    void timerViewControllerQuit() override {
        if (quit_) quit_();
    }
    bool timerViewControllerNeedShowNewsBadge() const override {
        return ZKNewsCenter::instance() && ZKNewsCenter::instance()->needShowBadge();
    }
    void timerViewControllerOpenNews() override {
        if (ZKNewsCenter* center = ZKNewsCenter::instance()) center->openNewsWindowFrom("Badge");
    }

    // ---- Commands -----------------------------------------------------------------------------
    // The one-button action; while the main window is hidden the notifications are planned again.
    void startTimer() override;
    void skipCurrentPomodoro() override;
    void deleteButtonPressed();
    void pasteFromBuffer();
    void updateCurrentController() override;
    // Re-reads the task list and refreshes the task list screen (and the timer screen on top).
    void updateTaskList();

    // ---- Notifications ------------------------------------------------------------------------
    // Plans one notification per entry of the timer's plan, only while the timer runs.
    void updateLocalPushNotifications();
    bool shouldPresentNotification(const UserNotificationCenter::Notification& notification);

    // ---- Model and storage --------------------------------------------------------------------
    void stopUpdate() override;
    std::string searchString() override;
    void treeItemStartSync() override;
    void treeItemNetworkStorageDidUpdate() override;
    void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;

  private:
    bool appIsActive() const { return dataSource_ && dataSource_->appIsActive(); }
    void removeAllNotifications();
    void replanNotificationsIfHidden();
    void updateTimerScreenOnTop();

    KTScreenFactory& screens_;
    UserNotificationCenter& notifications_;
    KTNavigationControllerDataSource* dataSource_ = nullptr;
    KTNavigationControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<KTTasksScreen> tasksViewController_;
    std::function<void()> quit_;
    bool becameActiveBefore_ = false;
    std::vector<NotificationCenter::Token> observers_;
};
