/*
 * Hands the root controller widget actions and api links and checks what they do to the timer, the
 * selected task and the alerts; link parsing is tested on its own. A request normally waits for
 * the end of a synchronization, which the tests bring about with finishSync or failSync. A widget
 * action skips that wait when the last good sync is less than a minute old. Tests therefore set
 * the timer, pass the link, end the sync and read the outcome, in that order.
 */
#include "platform/foundation/Clock.h"
#include "shell/ShellUrl.h"
#include "tests/shell/ShellFixture.h"
#include "timer/KTPomodoroTimer.h"

namespace {

class KTRootControllerLinksTest : public ShellFixture {
  protected:
    KTRootControllerLinksTest() { makeController(); }

    // An idle break needs the work before it, or the container turns it into work on the next tick.
    void setTimer(bool isRest, bool running) {
        // 1500 s is also the work duration set below, so the record dates back one whole work
        // interval.
        if (isRest && !running) addRecord(scheduler.now() - 1500);
        // The reset comes first so that it cannot undo the values after it, and the start last so
        // that the interval runs with them.
        timer().resetTimer();
        timer().setIsRest(isRest);
        timer().setRoundIndex(isRest ? 1 : 0);
        timer().setDuration(isRest ? 300 : 1500);
        if (running) timer().start();
    }
};

TEST_F(KTRootControllerLinksTest, WidgetActionsActOnlyInTheirStateAfterTheSync) {
    struct Case {
        const char* action;
        bool isRest;
        bool running;
        const char* after; // "rest/work running|idle|paused|asked"
    };
    // Most actions have a row where they apply and rows where the state does not fit and nothing
    // changes. skip-work asks first in work, whether running or idle, but is ignored during a
    // break. An empty or unknown action changes nothing.
    const Case cases[] = {
        {"start-work", false, false, "work running"},
        {"start-work", false, true, "work running"},
        {"start-work", true, false, "rest idle"},
        {"pause-work", false, true, "work paused"},
        {"pause-work", false, false, "work idle"},
        {"start-rest", true, false, "rest running"},
        {"start-rest", false, false, "work idle"},
        {"skip-rest", true, true, "work idle"},
        {"skip-rest", true, false, "rest idle"},
        {"skip-work", false, true, "asked"},
        {"skip-work", false, false, "asked"},
        {"skip-work", true, true, "rest running"},
        {"", false, false, "work idle"},
        {"dance", false, false, "work idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.action << "' rest " << c.isRest << " running " << c.running);
        // The new controller also forgets the sync of the case before, which ended 0.1 s ago: if
        // it still counted as recent, the action would run at once and the check before finishSync
        // would fail.
        makeController(); // no records: the container keeps the interval set here
        setTimer(c.isRest, c.running);
        controller->handleWidgetActionAfterSync(c.action);
        EXPECT_EQ(timer().completionState(), c.running ? ZKTimerState::Running : ZKTimerState::Idle)
            << "nothing before the sync ends";
        storage->finishSync();
        // Gives whatever the action scheduled, such as the question, time to run before the state
        // is read.
        scheduler.advance(0.1);
        std::string state;
        if (alerts.pendingCount()) {
            state = "asked";
            // Answered so that the question is not left pending for the next case.
            alerts.answer(1);
        } else {
            const auto s = timer().completionState();
            state =
                std::string(timer().isRest() ? "rest " : "work ") + (s == ZKTimerState::Running  ? "running"
                                                                     : s == ZKTimerState::Paused ? "paused"
                                                                                                 : "idle");
        }
        EXPECT_EQ(state, c.after);
    }
}

TEST_F(KTRootControllerLinksTest, AWidgetActionWithinAMinuteOfAGoodSyncRunsAtOnceAndSyncsAfter) {
    setTimer(false, false);
    storage->finishSync();
    scheduler.advance(30);
    journal.clear();
    controller->handleWidgetActionAfterSync("start-work");
    // No sync has ended since the action was passed in, so a running timer shows that it relied on
    // the one 30 s ago. The single synchronize is the request that follows.
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(count("storage.synchronize"), 1);
}

TEST_F(KTRootControllerLinksTest, AWidgetActionAMinuteAfterTheGoodSyncWaitsForANewOne) {
    setTimer(false, false);
    storage->finishSync();
    // Exactly 60 s is already too old: the limit itself counts as stale.
    scheduler.advance(60);
    controller->handleWidgetActionAfterSync("start-work");
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
}

// Regression: with the clock set back after a good sync, the sync looked younger than a minute (the
// time since it was negative), so a widget action acted at once on data that may be hours old.
TEST_F(KTRootControllerLinksTest, AWidgetActionAfterTheClockWentBackWaitsForANewSync) {
    setTimer(false, false);
    storage->finishSync();
    Clock::setFixedNow(scheduler.now() - 3600);
    controller->handleWidgetActionAfterSync("start-work");
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
    // The new sync starts the timer, which shows that the action was kept waiting and not dropped.
    storage->finishSync();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerLinksTest, OfTwoLinksWaitingForOneSyncOnlyTheSecondIsPerformed) {
    setTimer(false, false);
    controller->handleWidgetActionAfterSync("start-work");
    controller->handleWidgetActionAfterSync("skip-work");
    storage->finishSync();
    scheduler.advance(0.1);
    // The later action replaces the earlier one. Had both been performed, start-work would have
    // left the timer running.
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle) << "not started";
    EXPECT_EQ(alerts.pendingCount(), 1u) << "the skip asks";
}

TEST_F(KTRootControllerLinksTest, AFailedSyncStillPerformsTheWaitingActionOnce) {
    setTimer(false, false);
    controller->handleWidgetActionAfterSync("start-work");
    storage->failSync();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    // Paused by hand so that a second run of the action could show: the next sync would then find
    // it asked to start again.
    timer().pause();
    storage->finishSync();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
}

TEST_F(KTRootControllerLinksTest, ApiLinksAreParsedAsTheyStand) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* url;
        std::optional<Map> parameters;
    };
    // The link must begin with the scheme, three slashes and "api?", and that marker may not occur
    // twice. A part without "=" is dropped, a value ends at a second "=" (id=a=b gives "a"), the
    // last of two equal names wins, and percent escapes stay undecoded. An empty query is still an
    // api link and gives an empty map, unlike the nullopt of a refused one.
    const Case cases[] = {
        {"trellune-pro:///api?action=start&id=T1", Map{{"action", "start"}, {"id", "T1"}}},
        {"trellune-pro://api?action=start", std::nullopt},
        {"trellune-pro:///api?a=1///api?b=2", std::nullopt},
        {"trellune-pro:///api?action=start&flag&id=a=b", Map{{"action", "start"}, {"id", "a"}}},
        {"trellune-pro:///api?id=1&id=2&action=x", Map{{"action", "x"}, {"id", "2"}}},
        {"trellune-pro:///api?id=%41", Map{{"id", "%41"}}},
        {"trellune-pro:///api?", Map{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ShellUrl::apiParameters(c.url), c.parameters);
    }
}

TEST_F(KTRootControllerLinksTest, OnlyApiLinksWithAnActionAreHandled) {
    EXPECT_FALSE(controller->handleApiAction("trellune-pro://api?action=start"));
    EXPECT_FALSE(controller->handleApiAction("trellune-pro:///api?id=T1"));
    // A bare "action" has no "=", so the parser drops it and the link counts as having no action.
    EXPECT_FALSE(controller->handleApiAction("trellune-pro:///api?action"));
    // True says that the link was accepted, not that the timer changed: stopping an idle timer
    // leaves it idle.
    EXPECT_TRUE(controller->handleApiAction("trellune-pro:///api?action=stop"));
    storage->finishSync();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
}

TEST_F(KTRootControllerLinksTest, AnApiStartSelectsTheTaskAfterTheSyncAndStartsWork) {
    list().addFakeTask({"T1", "Task", true, false});
    setTimer(false, false);
    ASSERT_TRUE(controller->handleApiAction("trellune-pro:///api?action=start&id=T1"));
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
    storage->finishSync();
    EXPECT_EQ(list().selectedId, "T1");
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

// Regression: a start during a running break skipped the break and then started nothing, since it
// judged by the state read before the skip.
TEST_F(KTRootControllerLinksTest, AnApiStartDuringABreakSkipsItAndStartsWork) {
    list().addFakeTask({"T1", "Task", true, false});
    // A running and an idle break must both give way to running work after one finishSync, so the
    // skip and the start belong to the same request.
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        setTimer(true, running);
        controller->handleApiAction("trellune-pro:///api?action=start&id=T1");
        storage->finishSync();
        EXPECT_FALSE(timer().isRest());
        EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    }
}

TEST_F(KTRootControllerLinksTest, AnApiStartWithoutAnIdStartsTheSelectedTaskAndResumesAPause) {
    list().selectedId = "chosen";
    setTimer(false, true);
    // setTimer yields running or idle intervals, so the pause is made here from a running one.
    timer().pause();
    controller->handleApiAction("trellune-pro:///api?action=start");
    storage->finishSync();
    EXPECT_EQ(list().selectedId, "chosen");
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerLinksTest, AnApiStartForAnUnknownOrForeignTaskWarnsAndLeavesTheTimer) {
    // The third field is false here and true for the tasks that can be started. Such a task is in
    // the list, yet it is refused with the same warning as an id that is not.
    list().addFakeTask({"foreign", "Foreign", false, false});
    for (const char* id : {"missing", "foreign"}) {
        SCOPED_TRACE(id);
        setTimer(false, false);
        controller->handleApiAction(std::string("trellune-pro:///api?action=start&id=") + id);
        storage->finishSync();
        EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
        ASSERT_FALSE(alerts.shown().empty());
        EXPECT_EQ(alerts.shown().back().message, "Unable to start the timer for the task");
        alerts.answer(0);
    }
}

// A scheme is returned in lower case, and is empty when nothing precedes the colon or it begins
// with a digit. The host ends at the next slash, and a link without "//" has none.
TEST(ShellUrlTest, SchemeAndHostOfLinks) {
    EXPECT_EQ(ShellUrl::scheme("Widget-Deeplink://start-work"), "widget-deeplink");
    EXPECT_EQ(ShellUrl::host("widget-deeplink://start-work"), "start-work");
    EXPECT_EQ(ShellUrl::host("widget-deeplink://skip-rest/x?y"), "skip-rest");
    EXPECT_EQ(ShellUrl::host("widget-deeplink:start-work"), "");
    EXPECT_EQ(ShellUrl::scheme("://x"), "");
    EXPECT_EQ(ShellUrl::scheme("1abc://x"), "");
    EXPECT_TRUE(ShellUrl::isKnownLink("trellune-pro:///api?action=start"));
    EXPECT_FALSE(ShellUrl::isKnownLink("file:///etc/passwd"));
    EXPECT_FALSE(ShellUrl::isKnownLink("start-work"));
}

} // namespace
