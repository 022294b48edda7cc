/*
 * Checks the controller that moves between the filter, task list and timer screens and passes
 * events on to them. A test calls makeNavigation(), drives the controller through its public calls
 * or through posted notifications, and reads the outcome from stack(), the screens' log and the
 * fake notification services. Time moves only through scheduler.advance(), so notifications
 * planned minutes ahead are delivered within the test. Nearly all tests use fake screens; the last
 * one puts the real timer screen on the stack to check how the two are wired together.
 */
#include "app/model/KTAppModel.h"
#include "app/ui/KTAppScreens.h"
#include "screens/KTTimerButton.h"
#include "screens/KTTimerViewController.h"
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/KTTask.h"
#include "tests/app/ui/NavigationFixture.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"

#include <QPointer>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

class KTNavigationControllerTest : public NavigationFixture {
  protected:
    // Counts whole entries that match exactly, over everything logged since the log was last
    // cleared.
    int logged(const std::string& entry) const {
        return static_cast<int>(std::count(screens.log.begin(), screens.log.end(), entry));
    }
    // Plans one notification of each type, a minute apart from now.
    void planEveryType() {
        // The plan is replaced as a whole, so calling this again in a loop does not pile up
        // entries.
        list().plan = std::vector<KTLocalPushNotificationConfigurator>{};
        // Type 0 falls due at t0 + 60 s and type 4 at t0 + 300 s. Of these five entries four
        // become notifications, which is the number the tests below expect.
        for (std::int32_t type = 0; type <= 4; ++type)
            list().plan->push_back({type, t0 + 60 * (type + 1), 0});
    }
};

TEST_F(KTNavigationControllerTest, MovesBetweenTheThreeStackStates) {
    using Move = std::function<void(KTNavigationController&)>;
    struct Case {
        const char* name;
        Move prepare;
        Move move;
        const char* expected;
    };
    const Move none = [](KTNavigationController&) {};
    const Move toFilter = [](KTNavigationController& n) { n.popToRootViewController(); };
    const Move toTimer = [](KTNavigationController& n) { n.pushTimerViewControllerAnimated(false); };
    // Each row starts from "filter,tasks", brought to its starting point by `prepare`. Two rows
    // look alike but differ: switchToTimerView() does nothing from the filter, while
    // pushTimerViewControllerAnimated() goes there and puts the task list in between. Pushing a
    // screen that is already on the stack does not add it a second time.
    const std::vector<Case> cases = {
        {"created", none, none, "filter,tasks"},
        {"timer button", none, [](auto& n) { n.tasksViewControllerTimerButtonDidPressed(); },
         "filter,tasks,timer"},
        {"switch from list", none, [](auto& n) { n.switchToTimerView(); }, "filter,tasks,timer"},
        {"switch from filter", toFilter, [](auto& n) { n.switchToTimerView(); }, "filter"},
        {"timer from filter", toFilter, [](auto& n) { n.pushTimerViewControllerAnimated(true); },
         "filter,tasks,timer"},
        {"timer twice", toTimer, [](auto& n) { n.pushTimerViewControllerAnimated(true); },
         "filter,tasks,timer"},
        {"list pushed twice", none, [](auto& n) { n.pushTasksViewControllerAnimated(true); }, "filter,tasks"},
        {"list button", toTimer, [](auto& n) { n.timerViewControllerTasksListButtonDidPressed(); },
         "filter,tasks"},
        {"show list from timer", toTimer, [](auto& n) { n.showTaskList(); }, "filter,tasks"},
        {"show list from filter", toFilter, [](auto& n) { n.showTaskList(); }, "filter,tasks"},
        {"filter button", toTimer, [](auto& n) { n.tasksViewControllerFilterButtonDidPressed(); }, "filter"},
        {"back button", toFilter, [](auto& n) { n.filterControllerBackButtonDidPress(); }, "filter,tasks"},
        {"reports", none, [](auto& n) { n.showReports(); }, "filter,tasks,timer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeNavigation();
        c.prepare(*navigation);
        // Taken after `prepare`, which in the "timer twice" row has already made one timer screen.
        // The second push has to keep that one and not build another.
        const int timersBefore = screens.timersMade;
        c.move(*navigation);
        EXPECT_EQ(stack(), c.expected);
        if (std::string(c.name) == "timer twice") {
            EXPECT_EQ(screens.timersMade, timersBefore);
        }
    }
    // Only the "reports" row asks for reports: it must bring up the timer screen and then call it
    // exactly once.
    EXPECT_EQ(logged("timer.reports"), 1);
}

TEST_F(KTNavigationControllerTest, ATimerScreenIsReleasedWhenItLeavesTheStackByAnyRoute) {
    // Each route that took the timer screen off the stack used to leave its refresh running.
    const std::vector<std::function<void(KTNavigationController&)>> routes = {
        [](auto& n) { n.timerViewControllerTasksListButtonDidPressed(); },
        [](auto& n) { n.showTaskList(); },
        [](auto& n) { n.popToRootViewController(); },
        [](auto& n) { n.tasksViewControllerFilterButtonDidPressed(); },
    };
    makeNavigation();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(i);
        // The routes share one controller, and some end at the filter, so the list is brought back
        // before the next timer screen is pushed.
        navigation->showTaskList();
        navigation->pushTimerViewControllerAnimated(true);
        // `lastTimer` does not keep the screen alive, so it tells whether anyone still owns it.
        // Checking it before the route runs shows that the route itself caused the release.
        ASSERT_FALSE(screens.lastTimer.expired());
        routes[i](*navigation);
        // The scheduler is not advanced here, so the screen has to be released by the call itself
        // and not at the end of a slide.
        EXPECT_TRUE(screens.lastTimer.expired());
    }
}

TEST_F(KTNavigationControllerTest, OnlyTheFirstActivationPushesTheTimerScreen) {
    makeNavigation();
    notifications.scheduleNotification({"a", "b", t0 + 60});
    // The first activation does three things: it shows the timer screen, drops the scheduled
    // notifications and hides the details window.
    navigation->didBecomeActive();
    EXPECT_EQ(stack(), "filter,tasks,timer");
    EXPECT_EQ(notifications.scheduledCount(), 0u);
    EXPECT_EQ(logged("host.hideDetails"), 1);

    navigation->showTaskList();
    notifications.scheduleNotification({"a", "b", t0 + 60});
    // A later activation still drops the notifications but leaves the user on the screen they had
    // chosen.
    navigation->didBecomeActive();
    EXPECT_EQ(stack(), "filter,tasks");
    EXPECT_EQ(notifications.scheduledCount(), 0u);
}

TEST_F(KTNavigationControllerTest, ModelEventsRefreshTheScreensThatShowThem) {
    struct Case {
        const char* name;
        std::function<void(KTNavigationController&)> event;
        // How often each screen has to refresh for the event: 0 means not at all, 1 exactly once.
        int filter, tasks, timer;
    };
    auto task = ZKTreeItem::create<KTTask>();
    auto link = ZKTreeItem::create<HVLinkForTag>();
    auto record = ZKTreeItem::create<KTPomodoro>();
    const Value monday9 = Value::date(t0);
    const Value monday18 = Value::date(t0 + 9 * 3600);
    const Value tuesday = Value::date(t0 + 24 * 3600);
    // The returned function keeps copies of the values but only a reference to `task`, which
    // therefore has to outlive the cases.
    auto changed = [&](const char* key, Value before, Value after) {
        return [&task, key, before, after](KTNavigationController& n) {
            n.treeItemPropertyValueDidChangeForKeyOldValueNewValue(task.get(), key, before, after);
        };
    };
    auto event = [](std::shared_ptr<ZKTreeItem> item, ZKTreeItemEventType type) {
        return [item, type](KTNavigationController& n) { n.treeItemDidEvent(item.get(), type); };
    };
    // A due date counts by its day: a shift of 9 hours within the day refreshes nothing, one of 24
    // hours refreshes the filter and the list. Titles are compared with their case, but none and
    // empty are the same, and the number 2 equals 2.0. The note is a property whose change
    // refreshes no screen.
    const std::vector<Case> cases = {
        {"tag link added", event(link, ZKTreeItemEventType::ChildAdded), 1, 1, 0},
        {"tag link deleted", event(link, ZKTreeItemEventType::ChildDeleted), 1, 1, 0},
        {"record added", event(record, ZKTreeItemEventType::ChildAdded), 0, 1, 1},
        {"task deleted", event(task, ZKTreeItemEventType::ChildDeleted), 0, 1, 1},
        {"due date same day", changed("dueDate", monday9, monday18), 0, 0, 0},
        {"due date next day", changed("dueDate", monday9, tuesday), 1, 1, 0},
        {"due date set", changed("dueDate", Value(), tuesday), 1, 1, 0},
        {"due date still none", changed("dueDate", Value(), Value()), 0, 0, 0},
        {"title case", changed("title", Value("Work"), Value("work")), 0, 1, 0},
        {"title none to empty", changed("title", Value(), Value("")), 0, 0, 0},
        {"planned intervals", changed("expectedIntervals", Value(std::int64_t(2)), Value(std::int64_t(3))), 0,
         1, 0},
        {"planned intervals same", changed("expectedIntervals", Value(std::int64_t(2)), Value(2.0)), 0, 0, 0},
        {"note", changed("note", Value("a"), Value("b")), 0, 0, 0},
    };
    makeNavigation();
    // The timer screen has to be on the stack, or a 0 in its column would only mean that there was
    // nothing to refresh.
    navigation->pushTimerViewControllerAnimated(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pushing the screen and the earlier cases have logged refreshes of their own, which must
        // not count for this one.
        screens.log.clear();
        c.event(*navigation);
        EXPECT_EQ(logged("filter.update"), c.filter);
        EXPECT_EQ(logged("tasks.update"), c.tasks);
        EXPECT_EQ(logged("timer.update"), c.timer);
    }
}

TEST_F(KTNavigationControllerTest, AppearanceChangeReachesTheWindowOwner) {
    makeNavigation();
    // Gives a value from 0 to 2 that differs from the current one, as 2 becomes 0. Setting the
    // current value would not be a change, which the second call below relies on.
    const std::uint64_t other = (KTAppSettings::appAppearance() + 1) % 3;
    settings().setAppAppearance(other);
    EXPECT_EQ(logged("host.appearance"), 1);
    settings().setAppAppearance(other);
    EXPECT_EQ(logged("host.appearance"), 1);
}

TEST_F(KTNavigationControllerTest, ReorderingWithAFilterAsksToDisableIt) {
    makeNavigation();
    std::vector<bool> answers;
    auto record = [&answers](bool answer) { answers.push_back(answer); };

    // With no filter the answer comes at once, inside the call, and no alert is shown.
    navigation->tasksViewControllerShouldReorderTasks(record);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(alerts.shown().empty());

    list().filterEnabled = true;
    // The answer now waits for the user, so `answers` grows only when the alert is answered.
    navigation->tasksViewControllerShouldReorderTasks(record);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "To reorder tasks, you should disable filters first.");
    // Button 1 declines: the caller hears false and the filter stays on.
    alerts.answer(1);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_TRUE(list().filterEnabled);

    navigation->tasksViewControllerShouldReorderTasks(record);
    // Button 0 agrees: the filter is switched off and the caller hears true, so the reordering can
    // go on.
    alerts.answer(0);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(list().filterEnabled);
}

TEST_F(KTNavigationControllerTest, NotificationsCarryTheTextsOfTheirType) {
    makeNavigation();
    settings().setNotifyAboutFinishOnOSX(true);
    startInterval(false);
    planEveryType();
    navigation->windowResignKey();
    EXPECT_EQ(notifications.scheduledCount(), 4u);
    // Ten minutes reach past the last entry, due after five, so everything scheduled has been
    // shown by then.
    scheduler.advance(10 * 60);
    EXPECT_EQ(notifier.shown, (std::vector<std::string>{
                                  "Trellune|Time to take a break!",
                                  "Trellune|Time to take a long break!",
                                  "Trellune|Time to work!",
                                  "Congratulations!|You have reached the target.",
                              }));
}

TEST_F(KTNavigationControllerTest, APausedTimerPlansNothing) {
    makeNavigation();
    settings().setNotifyAboutFinishOnOSX(true);
    startInterval(false);
    // The setting is on and the plan is full, so the pause alone is what keeps the count at 0.
    timer().pause();
    planEveryType();
    navigation->windowResignKey();
    EXPECT_EQ(notifications.scheduledCount(), 0u);
}

TEST_F(KTNavigationControllerTest, OnlyCongratulationsShowWhileTheWindowIsOpen) {
    makeNavigation();
    settings().setNotifyAboutFinishOnOSX(true);
    startInterval(false);
    planEveryType();
    navigation->windowResignKey();
    // The window opens only after the notifications were scheduled, so what may be shown is
    // decided when one falls due and not when it is planned.
    shown = true;
    scheduler.advance(10 * 60);
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Congratulations!|You have reached the target."});
}

TEST_F(KTNavigationControllerTest, WithTheSettingOffNoPathPlansNotifications) {
    // A skip or a data load while hidden used to plan them without asking the setting.
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"resign", [this] { navigation->windowResignKey(); }},
        {"start/stop", [this] { navigation->startTimer(); }},
        {"skip", [this] { navigation->skipCurrentPomodoro(); }},
        {"data load", [this] { storage->reportUpdate(); }},
    };
    for (bool on : {false, true}) {
        for (const auto& [name, path] : paths) {
            SCOPED_TRACE(std::string(name) + (on ? " on" : " off"));
            makeNavigation();
            settings().setNotifyAboutFinishOnOSX(on);
            // A skipped break then starts the next work interval, which plans.
            settings().setIsAutorepeatEnabled(true);
            // This interval is a break, which the skip path needs; the other paths plan from a
            // running break just as well.
            startInterval(true);
            // startTimer() also stops a running interval, and a stopped timer plans nothing.
            // Paused first, the call starts the timer and so reaches the planning.
            if (std::string(name) == "start/stop") timer().pause();
            planEveryType();
            path();
            EXPECT_EQ(notifications.scheduledCount(), on ? 4u : 0u);
            // The notification store outlives the controller made for each row, so anything left
            // in it would count for the next one.
            notifications.removeAllScheduledNotifications();
        }
    }
}

TEST_F(KTNavigationControllerTest, PlansAreReplacedNotAddedTo) {
    makeNavigation();
    settings().setNotifyAboutFinishOnOSX(true);
    startInterval(false);
    planEveryType();
    // Three occasions to plan follow: losing the window's focus, a data load, and a start after a
    // stop. Adding instead of replacing would leave more than the 4 of a single plan.
    navigation->windowResignKey();
    storage->reportUpdate();
    navigation->startTimer();
    navigation->startTimer();
    EXPECT_EQ(notifications.scheduledCount(), 4u);
    shown = true;
    navigation->startTimer();
    EXPECT_EQ(notifications.scheduledCount(), 4u) << "the open window keeps the plan until it is activated";
    navigation->didBecomeActive();
    EXPECT_EQ(notifications.scheduledCount(), 0u);
}

TEST_F(KTNavigationControllerTest, AQuitRequestDropsThePlanAndSyncsAtOnce) {
    makeNavigation();
    notifications.scheduleNotification({"a", "b", t0 + 60});
    // The controller is not called directly: it has to be listening for this notification by the
    // time makeNavigation() returns.
    NotificationCenter::defaultCenter().post(AppDelegate::kWantsTerminateNotification);
    EXPECT_EQ(notifications.scheduledCount(), 0u);
    EXPECT_EQ(count("storage.synchronizeNow"), 1);
}

TEST_F(KTNavigationControllerTest, ASyncEndStopsTheLoaderAndEndsTheQuitWait) {
    makeNavigation();
    int finished = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kFinishSyncNotification, nullptr, [&finished](const Notification&) { ++finished; });
    // Building the screens may log entries, and the comparison below is with the whole log.
    screens.log.clear();
    navigation->treeItemStartSync();
    // A failed sync is an end too: the loader has to go and the finish notification has to be
    // posted, or a quit waiting for it would not go on.
    storage->failSync();
    // The observer refers to the local `finished`, so it is removed before the checks.
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(screens.log, (ScreenLog{"tasks.loader", "tasks.noLoader"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(KTNavigationControllerTest, TheRealTimerScreenIsPushedAndItsButtonStartsTheTimer) {
    KTAppModel model;
    KTAppScreens app(model);
    // Set before the navigation is made, so the timer screen comes from the real factory while the
    // other screens and the window requests stay with the fake one.
    screens.timerMaker = &app;
    makeNavigation();
    navigation->didBecomeActive();
    ASSERT_EQ(stack(), "filter,tasks,timer");
    // The cast gives null for a fake screen, so the check after it also proves that the real
    // factory was used.
    auto* screen = dynamic_cast<KTTimerViewController*>(navigation->timerViewController()->view());
    ASSERT_NE(screen, nullptr);
    // The controller is both the source of what the screen shows and the receiver of its button
    // presses, so the click below goes through it to the timer.
    EXPECT_EQ(screen->dataSource(), navigation.get());
    EXPECT_EQ(screen->delegate(), navigation.get());

    ASSERT_NE(timer().completionState(), ZKTimerState::Running);
    // A real mouse event in the middle of the button covers the whole way, from the widget's own
    // handling to the timer.
    QTest::mouseClick(screen->timerButton(), Qt::LeftButton, {}, screen->timerButton()->rect().center());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);

    // Its options reach the windows and the quit request through the navigation controller.
    int quits = 0;
    navigation->setQuitRequest([&quits] { ++quits; });
    screen->reportsButtonDidPressed();
    screen->infoButtonDidPressed();
    screen->quitButtonDidPressed();
    EXPECT_EQ(screens.windows, (std::vector<KTScreenFactory::Window>{KTScreenFactory::Window::Reports,
                                                                     KTScreenFactory::Window::About}));
    EXPECT_EQ(quits, 1);

    // Leaving the stack releases the screen, its widget and its refresh with it.
    QPointer<KTTimerViewController> widget = screen;
    screen->tasksListButtonDidPressed();
    EXPECT_EQ(stack(), "filter,tasks");
    EXPECT_TRUE(widget.isNull());
}

} // namespace
