/*
 * Runs the application from launch to exit and joins the desktop's ports to the root controller.
 * The two launch methods hook up links, notifications, shortcuts and the shared store;
 * stopObserving releases observers and shortcuts again and is shared by the destructor,
 * termination and a confirmed quit. The first navigationController() call builds the controller,
 * so paths that must not load the model test the pointer instead. Links are offered to the widget
 * handler first, then to the controller. Delayed window openings share one handle, so at most one
 * is waiting.
 */
#include "shell/AppDelegate.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ZKLog.h"
#include "settings/KTAppSettings.h"
#include "shell/DelayedCall.h"
#include "shell/ShellUrl.h"
#include "util/RunOnce.h"
#include "util/ZKDate.h"

namespace {
constexpr double kFirstWindowDelay = 1.5;
constexpr double kWindowAfterWillBecomeActive = 0.5;
constexpr double kNoWindowAfterWidgetLink = 2;
} // namespace

const char* const AppDelegate::kDidBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";
const char* const AppDelegate::kDidResignActiveNotification = "NSApplicationDidResignActiveNotification";
const char* const AppDelegate::kFinishSyncNotification = "ZKOutlineViewModelFinishSync";
const char* const AppDelegate::kWantsTerminateNotification = "ZKAppWantsTerminate";

AppDelegate::AppDelegate(Ports ports, RootControllerFactory makeRootController, UserDefaults& defaults)
    : ports_(ports), makeRootController_(std::move(makeRootController)), defaults_(defaults) {}

AppDelegate::~AppDelegate() {
    stopObserving();
    pendingWindowOpening_.cancel();
    // These handlers capture this object, and the ports are only referenced, so they can outlive
    // it. Each handler is cleared so that a late click or link has nothing to call.
    ports_.status.setClickHandler(nullptr);
    ports_.deepLinks.setHandler(nullptr);
    ports_.deepLinks.setReopenHandler(nullptr);
    // The controller is held by shared pointer and may live on with another owner, so it has to
    // let go of this object as its notifier.
    if (navigationController_) navigationController_->setEventsNotifier(nullptr);
}

void AppDelegate::after(double seconds, std::function<void()> task) {
    postDelayedWhileAlive(alive_, seconds, std::move(task));
}

void AppDelegate::showAppWindowAfter(double seconds) {
    // With the launch opening due at 1.5 s and an activation at 0.2 s that finds no window, the
    // first is cancelled and the window comes once, at 0.7 s.
    pendingWindowOpening_.cancel();
    pendingWindowOpening_ = postDelayedWhileAlive(alive_, seconds, [this] { showAppWindow(); });
}

void AppDelegate::stopObserving() {
    for (auto token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    // Emptying the lists lets this method run again, as it does in the destructor after
    // termination, without removing a token twice.
    observers_.clear();
    for (auto token : defaultsObservers_)
        defaults_.removeObserver(token);
    defaultsObservers_.clear();
    setCustomShortcutEnabled(false);
    subscribeToiCloudPrefsChanges(false);
}

// ---- Life cycle -------------------------------------------------------------------------------

void AppDelegate::applicationWillFinishLaunching() {
    subscribedToiCloudPrefsChanges_ = false;
    ports_.makerServices.configureNewsCenter();
    ports_.deepLinks.setHandler([this](const std::string& url) { handleOpenURL(url); });
    // Starting the application again while it runs brings its window up, as activation does; the
    // keyboard the main window may hold while closed is no answer to it.
    ports_.deepLinks.setReopenHandler([this] { showAppWindowUnlessShown(); });
    ports_.status.setClickHandler([this] { pendingWindowOpening_.cancel(); });
}

void AppDelegate::applicationDidFinishLaunching(const LaunchOptions& options) {
    auto& center = NotificationCenter::defaultCenter();
    ZKLog::instance().setAllowedTypes({"SYNC", "WARNING", "AWS", "UT", "SM", "SAVE"});
    incrementSessionNumber(defaults_);
    ports_.makerServices.trackPublicInfo();
    const bool launchedAtLogin = options.autostart;
    // Must come before registerShortCuts below, which binds the shortcuts from these defaults.
    installDefaultShortcuts();
    ports_.status.install();
    observers_.push_back(center.addObserver(kDidResignActiveNotification, nullptr,
                                            [this](const Notification&) { ports_.status.hideWindow(); }));
    // No push registration on this desktop: no launch comes from a notification.
    if (!launchedAtLogin) showAppWindowAfter(kFirstWindowDelay);
    // Hears every finished sync from launch on; synchronizationFinished ignores those that arrive
    // while no quit is waiting.
    observers_.push_back(center.addObserver(kFinishSyncNotification, nullptr,
                                            [this](const Notification&) { synchronizationFinished(); }));
    registerShortCuts();
    ports_.makerServices.configureRatePrompt();
    subscribeToiCloudPrefsChanges(true);
    // Builds the root controller if nothing has yet, and brings the setting in line with the
    // desktop's real state. Should this raise runOnStartOptionDidChangeTo, the two states agree
    // and it returns at once.
    navigationController().setRunOnStart(ports_.autostart.isEnabled());
    ports_.widgetReload.reloadAllWidgets();
    // A widget link handled here stamps the time, so the opening due about 1.5 s later falls
    // inside the 2 s limit and showAppWindow leaves the window closed.
    for (const auto& url : options.urls)
        handleOpenURL(url);
}

void AppDelegate::applicationWillBecomeActive() {
    if (!ports_.status.mainWindowHasKeyboard()) showAppWindowUnlessShown();
}

void AppDelegate::showAppWindowUnlessShown() {
    if (!ports_.status.appIsActive()) showAppWindowAfter(kWindowAfterWillBecomeActive);
}

void AppDelegate::applicationDidBecomeActive() {
    ports_.makerServices.checkNewsUpdates();
}

void AppDelegate::applicationWillResignActive() {
    ports_.widgetReload.reloadAllWidgets();
}

void AppDelegate::applicationWillTerminate() {
    // Comes first so that a sync ending from here on no longer reaches synchronizationFinished
    // through its notification.
    stopObserving();
    ports_.application.removeScheduledNotifications();
    // The quit's own save may still be on its way to the disk, and a change made since is not.
    if (navigationController_ && navigationController_->storage())
        navigationController_->storage()->finishWrites(syncTimeLeft());
}

void AppDelegate::userNotificationCenterDidActivateNotification(const Value& userInfo) {
    // The news centre gets the first look; a link is sought only in a notification it does not
    // take.
    if (ports_.makerServices.tryOpenNewsCenterWithNotification(userInfo)) return;
    const std::string& url = userInfo["url"].text();
    // A notification's link is shown to the user as a web page, never acted on by this app.
    if (ShellUrl::scheme(url) != "https" || ShellUrl::host(url).empty()) return;
    appActivatedFromPush_ = true;
    ports_.application.openExternalUrl(url);
}

void AppDelegate::installDefaultShortcuts() {
    // This one key stands for the whole set: once it has a value the file is left unread and the
    // user's shortcuts stay. While it is absent, each key in the file overwrites the stored one.
    if (defaults_.objectForKey("startShortcut").isNone()) {
        if (auto path = Bundle::main().pathForResource("hotkeys.plist")) {
            const auto read = PropertyList::readFile(*path);
            if (read.value && read.value->isDictionary())
                for (const auto& [key, value] : read.value->dictionary())
                    defaults_.setObjectForKey(value, key);
        }
    }
    defaults_.synchronize();
}

void AppDelegate::subscribeToiCloudPrefsChanges(bool subscribe) {
    // Repeated calls with the same value do nothing, so stopObserving can unsubscribe whether or
    // not a subscription exists.
    if (subscribe == subscribedToiCloudPrefsChanges_) return;
    subscribedToiCloudPrefsChanges_ = subscribe;
    if (subscribe)
        ports_.keyValueStore.observeExternalChanges(
            [this](const KeyValueStore::Change& change) { iCloudPreferencesChanged(change); });
    else
        ports_.keyValueStore.observeExternalChanges(nullptr);
}

// ---- Model access -----------------------------------------------------------------------------

KTRootController& AppDelegate::navigationController() {
    if (!navigationController_) {
        // The pointer is set before firstConfigure runs, so a call back into this method during
        // configuration finds the controller and does not build a second.
        navigationController_ = makeRootController_();
        navigationController_->firstConfigure();
        // Connected only after firstConfigure, so events raised while configuring do not go to
        // this object.
        navigationController_->setEventsNotifier(this);
    }
    return *navigationController_;
}

KTAppSettings* AppDelegate::settings() {
    return navigationController().settings();
}

HVAppSettings* AppDelegate::hvSettings() const {
    return navigationController_ ? navigationController_->hvSettings() : nullptr;
}

KTSyncStorage* AppDelegate::storage() {
    return navigationController().storage();
}

// ---- Links ------------------------------------------------------------------------------------

bool AppDelegate::handleOpenURL(const std::string& url) {
    // A widget link counts as handled whatever the controller makes of it; for other links the
    // controller's own result is returned.
    if (handleWidgetDeeplink(url)) return true;
    return navigationController().handleApiAction(url);
}

bool AppDelegate::handleWidgetDeeplink(const std::string& url) {
    if (ShellUrl::scheme(url) != ShellUrl::kWidgetScheme) return false;
    latestWidgetActionDate_ = ZKDate::date();
    navigationController().handleWidgetActionAfterSync(ShellUrl::host(url));
    return true;
}

void AppDelegate::showAppWindow() {
    if (latestWidgetActionDate_) {
        const double since = ZKDate::date() - *latestWidgetActionDate_;
        // The stamp works once. A link 1.2 s ago suppresses this opening, and the next call shows
        // the window even if it comes within the 2 s.
        latestWidgetActionDate_.reset();
        if (since < kNoWindowAfterWidgetLink) return;
    }
    ports_.status.showWindow();
}

// ---- Run at login -----------------------------------------------------------------------------

void AppDelegate::runOnStartOptionDidChangeTo(bool enabled) {
    // Also ends the echo when the failure path below sets the setting back to the real state: both
    // values then match, and no second attempt or alert follows.
    if (enabled == ports_.autostart.isEnabled()) return;
    if (ports_.autostart.setEnabled(enabled)) return;
    const char* failure =
        enabled ? "Unable to enable launch at startup" : "Unable to disable launch at startup";
    ZKLog::log("ERROR::%s", failure);
    // The setting shows the real state again; set after this change's own event has passed.
    after(0, [this, failure] {
        if (auto* s = navigationController().settings()) s->setRunOnStart(ports_.autostart.isEnabled());
        showAlert(Bundle::main().localizedString(failure));
    });
}
