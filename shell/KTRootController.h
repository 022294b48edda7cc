#pragma once

#include "model/ZKTreeItemEventsNotifier.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/ShellPorts.h"
#include "shell/KTRootModel.h"
#include "shell/KTShellServices.h"
#include "shell/KTSyncStorage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVAppSettings;
class KTAppSettings;
class KTPomodoroTimer;

// What the root controller tells its owner, the application delegate.
class KTRootControllerEventsNotifier {
  public:
    virtual ~KTRootControllerEventsNotifier() = default;
    // The run-at-login setting changed to `enabled`.
    virtual void runOnStartOptionDidChangeTo(bool enabled) = 0;
    virtual void rootControllerReceveNewsAndOffersPropertyDidChangeTo(bool) {}
};

// The composition root of the model. It makes the persisted root item and the sync storage through
// the factories it is given and owns both for the whole run; it runs the half-second tick, receives
// every change event of the tree (handing what matters to the app-group share), keeps the ticking
// sound and the blocker in step with the timer, is the storage's delegate and data source, and
// answers the timer screen, the task list's start and the links from other processes.
//
// It is no screen stack: the hooks below are what the navigation controller, its subclass, fills
// in; here they do nothing. Main thread only. Delayed work it schedules never outlives it.
//
// Loading: from construction until the storage's first update the model counts as loading; work
// handed to completeOperationWithBlockAfterModelLoading meanwhile is held and runs once, in order,
// at that first update. The tree made before it is no one's data (the loaded copy takes its place),
// so meanwhile the task list and the settings answer null, the screens show the timer idle, and the
// timer screen's actions are held.
//
// Sync slot: one pending block runs when the next sync ends (finished or failed); a newer block
// replaces a pending one.
class KTRootController : public ZKTreeItemEventsNotifier,
                         public KTSyncStorageDelegate,
                         public KTSyncStorageDataSource,
                         public KTRootModelDataSource {
  public:
    struct Factories {
        std::function<std::unique_ptr<KTRootModel>()> makeRoot;
        std::function<std::unique_ptr<KTSyncStorage>()> makeStorage;
    };
    // The neighbours it drives; all must outlive the controller.
    struct Services {
        KTAudioPlayerPort& audioPlayer;
        KTWebsiteBlockerPort& blocker;
        KTGroupSharePort& groupShare;
        KTMakerServicesPort& makerServices;
        ApplicationPort& application;
    };

    // Starts the tick and observes the wake-up notification; the model is made by firstConfigure.
    KTRootController(Factories factories, Services services);
    ~KTRootController() override;
    KTRootController(const KTRootController&) = delete;
    KTRootController& operator=(const KTRootController&) = delete;

    // The root item, then the storage; loads the local copy and requests a sync.
    void firstConfigure();

    // Posted by the desktop when the computer wakes up.
    static const char* const kDidWakeNotification;

    // ---- Model --------------------------------------------------------------------------------
    KTRootModel* mainItem() const { return mainItem_.get(); }
    KTSyncStorage* storage() const { return storage_.get(); }
    KTTasksListModel* tasksList() const;
    KTAppSettings* settings() const;
    HVAppSettings* hvSettings() const;
    std::shared_ptr<KTPomodoroTimer> currentTimer() const;
    bool isModelLoading() const { return isModelLoading_; }
    std::optional<double> latestSuccessfulSyncDate() const { return latestSuccessfulSyncDate_; }
    void setEventsNotifier(KTRootControllerEventsNotifier* notifier) { eventsNotifier_ = notifier; }

    // One tick.
    void updateTimers();
    // Runs the block now, or holds it while the model loads.
    void completeOperationWithBlockAfterModelLoading(std::function<void()> block);
    // The run-at-login setting takes the given state once the model has loaded.
    void setRunOnStart(bool enabled);

    // ---- Ticking sound and blocker ------------------------------------------------------------
    void applySettings();
    void updateTimerSound();
    void checkPlayerState();
    void updateAppWebsiteBlockerState();

    // ---- Timer screen and task list -----------------------------------------------------------
    std::string timerViewControllerSelectedTaskID() const;
    std::uint64_t timerViewControllerTodayCompletedPomodoros() const;
    bool timerViewControllerShouldHideSkipButton() const;
    // {id, title} of each entry; the selected task heads them even when the filter hides it.
    // Nullopt when there is no task list.
    std::optional<std::vector<KTTasksListModel::Task>> timerViewControllerTaskTitlesAndIDs() const;
    void timerViewControllerSetSelectedTaskID(const std::string& id);
    void timerViewControllerCompleteSelectedTask();
    // The one-button action.
    void timerViewControllerStartStopTimerButtonPressed();
    void timerViewControllerSkipButtonPressed() { skipCurrentPomodoro(); }
    void timerViewControllerAddTaskWithTitle(const std::string& title, std::function<void(bool)> completion);
    // Start from the task list: select, tick, start work (skipping a pending break).
    void taskViewStartPomodoroForTask(const std::string& taskId);
    // The timer's one button, as the global shortcut presses it.
    virtual void startTimer();
    // Skips a break at once; asks before skipping work (pausing running work meanwhile).
    virtual void skipCurrentPomodoro();
    void startNewPomodoroForTask();
    // The timer went from running to completed.
    void timerCompleted(KTPomodoroTimer& timer);
    void targetReached();
    void promoOnWorkIntervalCompletion();

    // ---- Links from other processes -----------------------------------------------------------
    // A widget action, after a sync unless the last good sync ended under 60 s ago.
    void handleWidgetActionAfterSync(const std::string& action);
    // An API link ("...///api?action=start&id=..."); false when it is not one.
    bool handleApiAction(const std::string& url);
    void handleIncomeActionAfterSync(std::map<std::string, std::string> parameters);
    void startTimerForTaskWithIDAfterFinishSync(const std::optional<std::string>& taskId);
    // The quit's last sync: a link still waiting for a sync acts first, on the data at hand, so
    // that the save holds its effect.
    void synchronizeForQuit();

    // What an answer given later acts on: the timer object and the interval it held when asked.
    // Timers keep running while a question shows, and a sync may replace the interval meanwhile.
    struct IntervalMark {
        std::weak_ptr<KTPomodoroTimer> timer;
        double startTimeStamp = 0;
        std::int64_t roundIndex = 0;
        bool isRest = false;
        // The same timer object still holds the same interval.
        bool matches(const std::shared_ptr<KTPomodoroTimer>& current) const;
    };
    static IntervalMark markOf(const std::shared_ptr<KTPomodoroTimer>& timer);

    // ---- Hooks --------------------------------------------------------------------------------
    virtual void updateCurrentController() {}
    virtual void stopUpdate() {}
    virtual void pomodorosCountDidChange() {}
    virtual void switchToTimerView() {}
    virtual void userDidstartStopTimer() {}
    virtual std::string searchString() { return {}; }

    // ---- Sync storage -------------------------------------------------------------------------
    std::shared_ptr<ZKTreeItem> itemForUpdate() override;
    void treeItemNetworkStorageDidUpdate() override;
    void treeItemFinishSync() override;
    void treeItemFailedSync() override;

    std::string localDataTreeItemSearchString() override { return searchString(); }

    // ---- Tree events --------------------------------------------------------------------------
    void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                       const ZKTreeItemArray& items) override;
    void treeItemIdDidUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                      const std::string& newId) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;
    void treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                      const std::string& key,
                                                                      const Value& oldValue,
                                                                      const Value& newValue) override;
    void treeItemWillEventForItemsArray(ZKTreeItem*, ZKTreeItemEventType, const ZKTreeItemArray&) override {}
    void treeItemWillEvent(ZKTreeItem*, ZKTreeItemEventType) override {}
    void treeItemActionFailedWithError(ZKTreeItem*, const ZKError&) override {}
    void treeItemIdWillUpdateFromNewID(ZKTreeItem*, const std::string&, const std::string&) override {}
    void treeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem*, const std::string&,
                                                       const Value&) override {}
    void
    treeItemPropertyValueDidChangeWithArray(ZKTreeItem*,
                                            const std::vector<ZKTreeItemPropertyChangesObject>&) override {}
    void treeItemTreeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem*, const std::string&,
                                                               const Value&) override {}

  protected:
    // Runs the task after `seconds` unless this controller is gone by then.
    void after(double seconds, std::function<void()> task);
    // Expires with this controller: answers that arrive later check it first.
    std::weak_ptr<char> aliveToken() const { return alive_; }
    Services& services() { return services_; }

  private:
    void share();
    // A change of the tree: the storage writes it soon, and the share gets it.
    void treeDidChange();
    void setSyncCompletionBlock(std::function<void()> block);
    void runSyncCompletionBlock();
    void runHeldOperations();
    void settingsPropertyDidChange(const std::string& key, const Value& newValue);
    void timerPropertyDidChange(KTPomodoroTimer& timer, const std::string& key, const Value& oldValue,
                                const Value& newValue);
    bool isTimerRunning() const;
    void performWidgetAction(const std::string& action);
    // Selects after a tick, so that an interval that ended meanwhile names the task it ran for.
    void selectTaskCaughtUp(KTTasksListModel& list, const std::string& id);

    Factories factories_;
    Services services_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    KTRootControllerEventsNotifier* eventsNotifier_ = nullptr;
    std::unique_ptr<KTRootModel> mainItem_;
    std::unique_ptr<KTSyncStorage> storage_;
    bool isModelLoading_ = true;
    bool firstDataUpdateDone_ = false;
    bool settingsAppliedOnce_ = false;
    std::vector<std::function<void()>> heldOperations_;
    std::function<void()> syncCompletionBlock_;
    std::optional<double> latestSuccessfulSyncDate_;
    NotificationCenter::Token wakeObserver_ = 0;
};
