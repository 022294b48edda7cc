#pragma once

#include "KTRootController.h"
#include "KTShellServices.h"
#include "NotificationCenter.h"
#include "ShellPorts.h"
#include "UserDefaults.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
// after the last widget reload request, and only then terminates.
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

    // ---- Quit ---------------------------------------------------------------------------------
    void requestQuit(QuitRequest request);
    // The sync ended (or the fallback fired): terminate after the widget-reload grace.
    void synchronizationFinished();
    bool isWaitingForSync() const { return waitingForSync_; }

  protected:
    // Filled in by the desktop layer: global shortcuts, the shared-store nudge, appearance.
    virtual void registerShortCuts() {}
    virtual void iCloudPreferencesChanged() {}
    virtual void observeAppearance() {}

  private:
    void after(double seconds, std::function<void()> task);
    void installDefaultShortcuts();
    void subscribeToiCloudPrefsChanges(bool subscribe);
    void stopObserving();
    void actOnQuitAnswer(std::int64_t answer, const KTRootController::IntervalMark& mark);
    void waitForSyncThenQuit();

    Ports ports_;
    RootControllerFactory makeRootController_;
    UserDefaults& defaults_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::shared_ptr<KTRootController> navigationController_;
    std::vector<NotificationCenter::Token> observers_;
    std::optional<double> latestWidgetActionDate_;
    bool subscribedToiCloudPrefsChanges_ = false;
    bool appActivatedFromPush_ = false;
    bool terminateConfirmed_ = false;
    bool waitingForSync_ = false;
    bool questionOpen_ = false;
};
