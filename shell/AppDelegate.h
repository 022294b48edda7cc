#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/ShellPorts.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/KTRootController.h"
#include "shell/KTShellServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The application's top object: the launch sequence, the activation callbacks, the links that
// arrive from other processes, run-at-login and the quit flow. It owns the root controller (the
// navigation controller in the running app), made on first use through the factory it is given.
// Main thread only; delayed work never outlives it.
//
// Quitting: every request (the tray's Quit, SIGINT, SIGTERM, the desktop's logout) comes to
// requestQuit. While an interval runs the user is asked (unless an answer is remembered, or the
// request is one that must not wait for the user: those leave the timer running). Then the app
// posts "ZKAppWantsTerminate", waits for "ZKOutlineViewModelFinishSync" or 10 s, then until 1.5 s
// after the last widget reload request, and only then terminates. A cloud transfer still under way
// at the end gets only what is left of those 10 s.
class AppDelegate : public KTRootControllerEventsNotifier {
  public:
    using RootControllerFactory = std::function<std::shared_ptr<KTRootController>()>;

    struct Ports {
        StatusPresenter& status;
        DeepLinkEntry& deepLinks;
        Autostart& autostart;
        KeyValueStore& keyValueStore;
        ApplicationPort& application;
        KTWidgetReloadPort& widgetReload;
        KTMakerServicesPort& makerServices;
        GlobalShortcutBinder& shortcuts;
    };
    struct LaunchOptions {
        bool autostart = false;        // started at login ("--autostart")
        std::vector<std::string> urls; // links given on the command line
    };
    enum class QuitRequest {
        Ask,               // the user asked: a running interval raises the question
        LeaveTimerRunning, // the session asks: quit without a question, the timer untouched
    };

    // Names of the notifications the desktop posts and this object observes.
    static const char* const kDidBecomeActiveNotification;
    static const char* const kDidResignActiveNotification;
    static const char* const kFinishSyncNotification;     // "ZKOutlineViewModelFinishSync"
    static const char* const kWantsTerminateNotification; // "ZKAppWantsTerminate"

    AppDelegate(Ports ports, RootControllerFactory makeRootController,
                UserDefaults& defaults = UserDefaults::standard());
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Life cycle ---------------------------------------------------------------------------
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(const LaunchOptions& options);
    // Opens the main window 0.5 s later, unless it is shown: its own taking the keyboard is no
    // activation, also when a click on the status item closed it before the keyboard, asked for
    // as it opened, reached it. A click on the item meanwhile drops that opening (as it drops the
    // one after launch): the user has opened or closed the window by then.
    void applicationWillBecomeActive();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationWillTerminate();
    // A user notification was clicked; its user info may carry a "url" to open in the browser.
    void userNotificationCenterDidActivateNotification(const Value& userInfo);

    // ---- Model access -------------------------------------------------------------------------
    // Made on first use (loading the model).
    KTRootController& navigationController();
    KTAppSettings* settings();
    // Null while the root controller does not exist; never creates it.
    HVAppSettings* hvSettings() const;
    KTSyncStorage* storage();

    // ---- Links --------------------------------------------------------------------------------
    bool handleOpenURL(const std::string& url);
    bool handleWidgetDeeplink(const std::string& url);
    // Opens the main window unless a widget link came under 2 s ago.
    void showAppWindow();

    // ---- Run at login -------------------------------------------------------------------------
    void runOnStartOptionDidChangeTo(bool enabled) override;

    // ---- Global shortcuts and the shared-store nudge -------------------------------------------
    // Registers "customShortcutEnabled" and "hardcodedShortcutEnabled" (both on) and follows the
    // first, binding the two shortcuts at once when it is on. The second switches nothing: no
    // built-in shortcut exists here for it to release.
    void registerShortCuts();
    // Binds "startShortcut" and "stopShortcut" to their actions, or releases both.
    void setCustomShortcutEnabled(bool enabled);
    // The start/pause shortcut: the timer's one button, feedback, then a sync.
    void startShortcutPressed();
    // The stop/skip shortcut: a break is skipped at once, work asks first.
    void stopShortcutPressed();
    // "Ping" at the notifications volume, when "soundOnShortcut" is on.
    void playShortcutFeedback();
    // The menu's Synchronize command, which a newer shared time stamp runs.
    void setSyncShortcut(std::function<void()> command) { syncShortcut_ = std::move(command); }
    // A change of the shared store from another device; any thread (it moves to the main one).
    void iCloudPreferencesChanged(const KeyValueStore::Change& change);

    // ---- Quit ---------------------------------------------------------------------------------
    void requestQuit(QuitRequest request);
    // The sync ended (or the fallback fired): terminate after the widget-reload grace.
    void synchronizationFinished();
    bool isWaitingForSync() const { return waitingForSync_; }

  private:
    void after(double seconds, std::function<void()> task);
    // In place of an opening still waiting.
    void showAppWindowAfter(double seconds);
    // Half a second later, unless the main window is shown.
    void showAppWindowUnlessShown();
    void installDefaultShortcuts();
    void subscribeToiCloudPrefsChanges(bool subscribe);
    void stopObserving();
    void actOnQuitAnswer(std::int64_t answer, const KTRootController::IntervalMark& mark);
    void waitForSyncThenQuit();
    // What is left of the final sync's time for a cloud transfer under way; 0 without a quit.
    double syncTimeLeft() const;

    Ports ports_;
    RootControllerFactory makeRootController_;
    UserDefaults& defaults_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::shared_ptr<KTRootController> navigationController_;
    std::vector<NotificationCenter::Token> observers_;
    std::vector<UserDefaults::ObserverToken> defaultsObservers_;
    std::function<void()> syncShortcut_;
    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::optional<double> latestWidgetActionDate_;
    CancelHandle pendingWindowOpening_;
    std::optional<double> finalSyncDeadline_;
    bool subscribedToiCloudPrefsChanges_ = false;
    bool appActivatedFromPush_ = false;
    bool terminateConfirmed_ = false;
    bool waitingForSync_ = false;
    bool questionOpen_ = false;
};
