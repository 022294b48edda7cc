#include "platform/foundation/ZKLog.h"
#include "settings/KTAppSettings.h"
#include "shell/DYTerminateAlert.h"
#include "tests/shell/AppDelegateFixture.h"
#include "timer/KTPomodoroTimer.h"
#include "util/RunOnce.h"

namespace {

class AppDelegateTest : public AppDelegateFixture {
  protected:
    AppDelegateTest() {
        wantsTerminate = NotificationCenter::defaultCenter().addObserver(
            AppDelegate::kWantsTerminateNotification, nullptr,
            [this](const Notification&) {
                ++terminateRequests;
                stepBeforeTerminate = journal.empty() ? "" : journal.back();
            });
    }
    ~AppDelegateTest() override { NotificationCenter::defaultCenter().removeObserver(wantsTerminate); }

    // Launches and reports the first data update.
    void launch(AppDelegate::LaunchOptions options = {}) {
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching(options);
        storage->reportUpdate();
    }
    void syncEnded() { NotificationCenter::defaultCenter().post(AppDelegate::kFinishSyncNotification); }
    bool terminated() const { return application.terminations > 0; }

    int terminateRequests = 0;
    std::string stepBeforeTerminate; // the journal's last entry when "ZKAppWantsTerminate" was posted
    NotificationCenter::Token wantsTerminate = 0;
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder) {
    autostart.enabled = true;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching({});
    EXPECT_EQ(journal, (ShellJournal{"news.configure", "tracker.publicInfo", "status.install",
                                     "rate.configure", "kvstore.observe", "storage.setDataSource",
                                     "storage.loadFromSandbox", "storage.synchronize", "widgets.reload"}));
    EXPECT_EQ(ZKLog::instance().allowedTypes(),
              (std::vector<std::string>{"SYNC", "WARNING", "AWS", "UT", "SM", "SAVE"}));
    EXPECT_EQ(currentSessionNumber(defaults), 1);
    storage->reportUpdate();
    EXPECT_TRUE(settings().runOnStart()) << "the setting takes the real state once loaded";
    scheduler.advance(1.5);
    EXPECT_EQ(journal.back(), "status.showWindow");
    EXPECT_EQ(count("autostart.set on"), 0);
}

TEST_F(AppDelegateTest, NoWindowOpensByItselfAfterALaunchAtLogin) {
    launch({.autostart = true, .urls = {}});
    scheduler.advance(5);
    EXPECT_EQ(count("status.showWindow"), 0);
}

TEST_F(AppDelegateTest, NoWindowOpensByItselfWithinTwoSecondsOfAWidgetLink) {
    launch();
    scheduler.advance(1);
    ASSERT_TRUE(links.deliver("widget-deeplink://start-work"));
    scheduler.advance(0.5);
    EXPECT_EQ(count("status.showWindow"), 0);
    links.deliver("widget-deeplink://start-work");
    scheduler.advance(2);
    delegate.applicationWillBecomeActive();
    scheduler.advance(0.5);
    EXPECT_EQ(count("status.showWindow"), 1);
}

// Starting the application again while it ran with its window closed showed nothing.
TEST_F(AppDelegateTest, AStartWithoutLinksWhileRunningOpensTheWindow) {
    launch({.autostart = true, .urls = {}});
    scheduler.advance(5);
    ASSERT_EQ(count("status.showWindow"), 0);
    ASSERT_TRUE(links.reopen());
    scheduler.advance(1);
    EXPECT_EQ(count("status.showWindow"), 1);
}

// The main window opened and closed again from the item before the window manager showed it can
// hold the keyboard for good: a start without links then opened nothing, taken for that window's
// own late keyboard.
TEST_F(AppDelegateTest, AStartWithoutLinksOpensTheWindowWhileTheClosedWindowHoldsTheKeyboard) {
    launch({.autostart = true, .urls = {}});
    status.click();
    scheduler.advance(0.15);
    status.click();
    status.keyboardInWindow = true;
    scheduler.advance(5);
    ASSERT_TRUE(links.reopen());
    scheduler.advance(0.5);
    EXPECT_EQ(count("status.showWindow"), 1);
    EXPECT_TRUE(status.windowShown);
}

// The main window taking the focus counted as an activation, whose opening half a second on
// undid a click on the item that closed it at once.
TEST_F(AppDelegateTest, AnActivationOpensTheWindowHalfASecondLaterOnlyWhenItIsHidden) {
    launch({.autostart = true, .urls = {}});
    delegate.applicationWillBecomeActive();
    scheduler.advance(0.4);
    EXPECT_EQ(count("status.showWindow"), 0);
    scheduler.advance(0.1);
    EXPECT_EQ(count("status.showWindow"), 1);
    ASSERT_TRUE(status.windowShown);
    delegate.applicationWillBecomeActive();
    scheduler.advance(1);
    EXPECT_EQ(count("status.showWindow"), 1);
}

struct ActivationAfterCloseCase {
    const char* name;
    double sinceClose;     // from the click on the item that closed the main window
    bool keyboardInWindow; // the main window took the keyboard, else another of the app's windows
    bool opens;
};
class AppDelegateActivationAfterCloseTest : public AppDelegateTest,
                                            public ::testing::WithParamInterface<ActivationAfterCloseCase> {};

// The main window a click on the item opened took the keyboard only after a second click had
// closed it (a first opening is slow): that late activation opened it again half a second on.
// Told apart by the time since the click, a user's own activation of the settings window just
// after it opened nothing, and a keyboard later than that time still reopened the main window.
TEST_P(AppDelegateActivationAfterCloseTest, OnlyAnotherWindowTakingTheKeyboardOpensTheMainWindow) {
    const ActivationAfterCloseCase& c = GetParam();
    launch({.autostart = true, .urls = {}});
    status.click();
    scheduler.advance(0.15);
    status.click();
    ASSERT_FALSE(status.windowShown);
    scheduler.advance(c.sinceClose);
    status.keyboardInWindow = c.keyboardInWindow;
    delegate.applicationWillBecomeActive();
    scheduler.advance(0.5);
    EXPECT_EQ(count("status.showWindow"), c.opens ? 1 : 0);
    scheduler.advance(3);
    EXPECT_EQ(status.windowShown, c.opens);
}
INSTANTIATE_TEST_SUITE_P(Activations, AppDelegateActivationAfterCloseTest,
                         ::testing::Values(ActivationAfterCloseCase{"MainWindowAtOnce", 0.002, true, false},
                                           ActivationAfterCloseCase{"MainWindowASecondLater", 1, true, false},
                                           ActivationAfterCloseCase{"SettingsAtOnce", 0.1, false, true},
                                           ActivationAfterCloseCase{"SettingsLater", 0.4, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WaitingOpeningCase {
    const char* name;
    bool activation; // else the opening 1.5 s after the launch
    int clicks;
};
class AppDelegateClickTest : public AppDelegateTest,
                             public ::testing::WithParamInterface<WaitingOpeningCase> {};

// Another of the app's windows took the focus (an activation) and the user opened and closed the
// main window from the item within half a second: the activation's opening then opened it again.
TEST_P(AppDelegateClickTest, AClickOnTheItemDropsTheOpeningThatWaits) {
    const WaitingOpeningCase& c = GetParam();
    launch({.autostart = c.activation, .urls = {}});
    if (c.activation) delegate.applicationWillBecomeActive();
    for (int i = 0; i < c.clicks; ++i) {
        scheduler.advance(0.1);
        status.click();
    }
    scheduler.advance(3);
    EXPECT_EQ(count("status.showWindow"), 0);
    EXPECT_EQ(status.windowShown, c.clicks == 1);
}
INSTANTIATE_TEST_SUITE_P(Openings, AppDelegateClickTest,
                         ::testing::Values(WaitingOpeningCase{"ActivationThenOpen", true, 1},
                                           WaitingOpeningCase{"ActivationThenOpenAndClose", true, 2},
                                           WaitingOpeningCase{"LaunchThenOpen", false, 1},
                                           WaitingOpeningCase{"LaunchThenOpenAndClose", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, LinksGivenAtLaunchAreActedOnAfterTheSync) {
    launch({.urls = {"widget-deeplink://start-work"}});
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
    storage->finishSync();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_FALSE(delegate.handleOpenURL("https://example.com/"));
}

// The settings of the tree made at start are no one's: the loaded copy takes its place.
TEST_F(AppDelegateTest, TheSettingsAreNilUntilTheModelExistsAndHasLoaded) {
    EXPECT_EQ(delegate.hvSettings(), nullptr);
    EXPECT_FALSE(controller);
    EXPECT_EQ(delegate.settings(), nullptr); // makes the model, which starts loading
    ASSERT_TRUE(controller);
    EXPECT_EQ(delegate.hvSettings(), nullptr);
    storage->reportUpdate();
    EXPECT_NE(delegate.settings(), nullptr);
    EXPECT_NE(delegate.hvSettings(), nullptr);
}

// Regression: a refused change of the login entry was only logged; the setting claimed a state
// the desktop did not have.
TEST_F(AppDelegateTest, AFailedAutostartChangeRestoresTheSettingAndTellsTheUser) {
    launch();
    autostart.failing = true;
    settings().setRunOnStart(true);
    scheduler.runPending();
    EXPECT_FALSE(settings().runOnStart());
    EXPECT_EQ(count("autostart.set on failed"), 1);
    EXPECT_EQ(count("autostart.set off"), 0) << "restoring asks nothing more of the desktop";
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Unable to enable launch at startup");
    alerts.answer(0);
    autostart.failing = false;
    settings().setRunOnStart(true);
    EXPECT_TRUE(autostart.enabled);
}

// Regression: a notification's link was opened whatever it was, and could reach the app's own
// link handling.
TEST_F(AppDelegateTest, ANotificationOpensOnlyHttpsLinksAndOnlyInTheBrowser) {
    launch();
    for (const char* url : {"https://example.com/news", "http://example.com/", "widget-deeplink://start-work",
                            "trellune-pro:///api?action=start", "https:///nohost", ""}) {
        delegate.userNotificationCenterDidActivateNotification(Value(Value::Dictionary{{"url", url}}));
    }
    maker.takesNotifications = true;
    delegate.userNotificationCenterDidActivateNotification(
        Value(Value::Dictionary{{"url", "https://a.example/"}}));
    storage->finishSync();
    EXPECT_EQ(application.openedUrls, std::vector<std::string>{"https://example.com/news"});
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
}

TEST_F(AppDelegateTest, QuittingWaitsForTheSyncEndThenForTheWidgetReloadGrace) {
    launch();
    scheduler.advance(2); // past the first showing of the window
    journal.clear();
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    EXPECT_EQ(terminateRequests, 1);
    EXPECT_EQ(stepBeforeTerminate, "status.endEditing") << "a title typed last goes into the final sync";
    scheduler.advance(5);
    EXPECT_FALSE(terminated());
    widgets.latest = scheduler.now() - 0.5;
    syncEnded();
    scheduler.advance(0.99);
    EXPECT_FALSE(terminated());
    scheduler.advance(0.01);
    EXPECT_EQ(journal,
              (ShellJournal{"app.removeNotifications", "status.endEditing", "status.remove", "kvstore.stop",
                            "app.terminate"}));
    scheduler.advance(20);
    EXPECT_EQ(application.terminations, 1) << "the fallback finds the wait over";
}

TEST_F(AppDelegateTest, TheReloadGraceIsClampedBetweenZeroAndOneAndAHalfSeconds) {
    struct Case {
        std::optional<double> reloadAgo;
        double grace;
    };
    for (const Case c :
         {Case{std::nullopt, 0}, Case{0, 1.5}, Case{0.5, 1.0}, Case{1.5, 0}, Case{9, 0}, Case{-3, 1.5}}) {
        SCOPED_TRACE(c.reloadAgo.value_or(-1));
        AppDelegate fresh(
            {status, links, autostart, keyValueStore, application, widgets, maker, shortcuts},
            [this] { return std::make_shared<KTRootController>(factories(), services()); }, defaults);
        application.terminations = 0;
        fresh.requestQuit(AppDelegate::QuitRequest::Ask);
        widgets.latest = c.reloadAgo ? std::optional<double>(scheduler.now() - *c.reloadAgo) : std::nullopt;
        fresh.synchronizationFinished();
        if (c.grace > 0) {
            scheduler.advance(c.grace - 0.01);
            EXPECT_FALSE(terminated());
        }
        scheduler.advance(0.01);
        EXPECT_TRUE(terminated());
    }
}

TEST_F(AppDelegateTest, ASyncThatNeverEndsQuitsAfterTenSeconds) {
    launch();
    scheduler.advance(10);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    scheduler.advance(9.9);
    EXPECT_FALSE(terminated());
    scheduler.advance(0.1);
    EXPECT_TRUE(terminated());
}

// A cloud transfer still under way when the quit ended had 5 s of its own after the final sync's
// 10 s: a stalled upload held the quit for 15 s.
TEST_F(AppDelegateTest, ATransferUnderWayGetsOnlyWhatIsLeftOfTheFinalSyncsTime) {
    struct Case {
        const char* name;
        bool quit;
        std::optional<double> syncEndsAfter;
        double transferSeconds;
    };
    for (const Case c : {Case{"the sync ends after 3 s", true, 3, 7},
                         Case{"the sync never ends", true, {}, 0}, Case{"no quit asked", false, {}, 0}}) {
        SCOPED_TRACE(c.name);
        AppDelegate fresh(
            {status, links, autostart, keyValueStore, application, widgets, maker, shortcuts},
            [this] { return std::make_shared<KTRootController>(factories(), services()); }, defaults);
        fresh.navigationController();
        application.terminations = 0;
        if (c.quit) fresh.requestQuit(AppDelegate::QuitRequest::LeaveTimerRunning);
        if (c.syncEndsAfter) {
            scheduler.advance(*c.syncEndsAfter);
            fresh.synchronizationFinished();
            scheduler.runPending();
        } else if (c.quit) {
            scheduler.advance(10);
        }
        EXPECT_EQ(application.terminations, c.quit ? 1 : 0);
        fresh.applicationWillTerminate();
        ASSERT_TRUE(storage->finishedWithTransferSeconds);
        EXPECT_DOUBLE_EQ(*storage->finishedWithTransferSeconds, c.transferSeconds);
    }
}

TEST_F(AppDelegateTest, ASecondRequestWhileWaitingPostsAgainAndQuitsOnce) {
    launch();
    scheduler.advance(10);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    scheduler.advance(4);
    delegate.requestQuit(AppDelegate::QuitRequest::LeaveTimerRunning);
    EXPECT_EQ(terminateRequests, 2);
    syncEnded();
    scheduler.advance(30);
    EXPECT_EQ(application.terminations, 1);
}

TEST_F(AppDelegateTest, QuittingDuringWorkAsksAndCancelChangesNothing) {
    launch();
    startInterval(false);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    ASSERT_EQ(alerts.pendingCount(), 1u);
    EXPECT_EQ(alerts.checkBoxTitles().back(), "Remember the answer");
    EXPECT_EQ(alerts.shown().back().buttons,
              (std::vector<std::string>{"Stop timer and Quit", "Quit and leave timer running", "Cancel"}));
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    EXPECT_EQ(alerts.pendingCount(), 1u) << "one question at a time";
    alerts.answer(2, true);
    scheduler.advance(30);
    EXPECT_EQ(terminateRequests, 0);
    EXPECT_FALSE(terminated());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(AppDelegateTest, StopTimerAndQuitPausesWork) {
    launch();
    startInterval(false);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    alerts.answer(0);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
    EXPECT_EQ(count("widgets.reload"), 2) << "at launch and after stopping";
    EXPECT_EQ(terminateRequests, 1);
}

TEST_F(AppDelegateTest, StopTimerAndQuitSkipsABreakWithoutStartingTheNextInterval) {
    launch();
    settings().setIsAutorepeatEnabled(true);
    startInterval(true, 5);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    alerts.answer(0);
    EXPECT_FALSE(timer().isRest());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
    EXPECT_TRUE(settings().isAutorepeatEnabled());
}

TEST_F(AppDelegateTest, TheSessionEndingQuitsWithoutAQuestionLeavingTheTimerRunning) {
    launch();
    startInterval(false);
    delegate.requestQuit(AppDelegate::QuitRequest::LeaveTimerRunning);
    EXPECT_TRUE(alerts.shown().empty());
    syncEnded();
    scheduler.advance(1.5);
    EXPECT_TRUE(terminated());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(AppDelegateTest, AnIntervalReplacedDuringTheQuestionIsAskedAboutAgain) {
    launch();
    startInterval(false);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    scheduler.advance(20);
    timer().resetTimer();
    timer().start(); // another device's interval, brought in by a sync
    alerts.answer(0);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(alerts.pendingCount(), 1u);
    EXPECT_EQ(terminateRequests, 0);
}

TEST_F(AppDelegateTest, TheAnswerIsRememberedOnlyWithTheBoxTickedAndNeverForCancel) {
    struct Case {
        int button;
        bool ticked;
        std::int64_t remembered;
    };
    for (const Case c : {Case{0, true, 1000}, Case{1, true, 1001}, Case{2, true, -1}, Case{0, false, -1},
                         Case{1, false, -1}}) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " ticked " << c.ticked);
        DYTerminateAlert::rememberAnswer(DYTerminateAlert::QuitAndLeaveTimerRunning, true, defaults);
        std::optional<DYTerminateAlert::Answer> answer;
        DYTerminateAlert::run([&](DYTerminateAlert::Answer a) { answer = a; }, defaults);
        alerts.answer(c.button, c.ticked);
        EXPECT_EQ(answer, 1000 + c.button);
        EXPECT_EQ(DYTerminateAlert::rememberedAnswer(defaults), c.remembered);
        UserDefaults reread(defaults.path());
        EXPECT_EQ(DYTerminateAlert::rememberedAnswer(reread), c.remembered) << "kept for the next launch";
    }
}

TEST_F(AppDelegateTest, ARememberedAnswerQuitsWithoutTheQuestion) {
    launch();
    DYTerminateAlert::rememberAnswer(DYTerminateAlert::StopTimerAndQuit, true, defaults);
    startInterval(false);
    delegate.requestQuit(AppDelegate::QuitRequest::Ask);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
    EXPECT_EQ(terminateRequests, 1);
}

} // namespace
