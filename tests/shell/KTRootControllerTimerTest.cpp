#include "settings/KTAppSettings.h"
#include "tests/shell/ShellFixture.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"

namespace {

class KTRootControllerTimerTest : public ShellFixture {
  protected:
    KTRootControllerTimerTest() { makeController(); }

    // Presses skip and lets the question appear.
    void skipAndAsk() {
        controller->skipCurrentPomodoro();
        scheduler.advance(0.1);
        ASSERT_EQ(alerts.pendingCount(), 1u);
    }
    static constexpr int kSkip = 0;
    static constexpr int kCancel = 1;
};

TEST_F(KTRootControllerTimerTest, SkippingABreakHappensAtOnceWithoutAQuestion) {
    startInterval(true, 5);
    controller->skipCurrentPomodoro();
    scheduler.advance(1);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_FALSE(timer().isRest());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
}

TEST_F(KTRootControllerTimerTest, RunningWorkPausesWhileAskedAndCancelResumesIt) {
    startInterval(false);
    skipAndAsk();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
    EXPECT_EQ(application.activations, 1);
    EXPECT_EQ(alerts.shown().back().message, "Are you sure you want to skip the current interval?");
    alerts.answer(kCancel);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerTimerTest, PausedWorkStaysPausedAfterCancel) {
    startInterval(false);
    timer().pause();
    skipAndAsk();
    alerts.answer(kCancel);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
}

TEST_F(KTRootControllerTimerTest, SkipAnswerSkipsTheWorkInterval) {
    startInterval(false);
    skipAndAsk();
    alerts.answer(kSkip);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
    auto last = list().container()->lastPomodoro();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->completionState(), ZKTimerState::Skipped);
    EXPECT_FALSE(last->isRest());
}

TEST_F(KTRootControllerTimerTest, AnAnswerActsOnNothingWhenTheIntervalWasReplacedMeanwhile) {
    for (int answer : {kSkip, kCancel}) {
        SCOPED_TRACE(answer);
        timer().resetTimer();
        startInterval(false);
        skipAndAsk();
        // A sync brings another device's interval into the same timer while the question shows.
        scheduler.advance(30);
        timer().resetTimer();
        timer().start();
        const double start = timer().startTimeStamp();
        alerts.answer(answer);
        EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
        EXPECT_EQ(timer().startTimeStamp(), start);
        EXPECT_FALSE(timer().isRest());
    }
}

TEST_F(KTRootControllerTimerTest, TheSkipButtonHidesWhereThereIsNothingToSkip) {
    struct Case {
        bool isRest;
        bool active;
        bool hidden;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "rest " << c.isRest << " active " << c.active);
        timer().resetTimer();
        timer().setIsRest(c.isRest);
        if (c.active) timer().start();
        EXPECT_EQ(controller->timerViewControllerShouldHideSkipButton(), c.hidden);
    }
}

TEST_F(KTRootControllerTimerTest, ASelectedTaskThatTheFilterHidesStillHeadsTheTaskEntries) {
    list().addFakeTask({"a", "Alpha", true, false});
    list().addFakeTask({"hidden", "Hidden", true, false}, false);
    list().addFakeTask({"b", "Beta", true, false});
    auto titles = [&] {
        std::string text;
        const auto entries = controller->timerViewControllerTaskTitlesAndIDs();
        for (const auto& task : *entries)
            text += task.id + " ";
        return text;
    };
    list().selectedId = "hidden";
    EXPECT_EQ(titles(), "hidden a b ");
    list().selectedId = "b";
    EXPECT_EQ(titles(), "a b ");
    list().selectedId = "missing";
    EXPECT_EQ(titles(), "a b ");
}

TEST_F(KTRootControllerTimerTest, AStartFromTheListSelectsTicksAndStartsWorkSkippingAPendingBreak) {
    list().addFakeTask({"t", "Task", true, false});
    timer().setIsRest(true);
    timer().setRoundIndex(1);
    controller->taskViewStartPomodoroForTask("t");
    EXPECT_EQ(list().selectedId, "t");
    EXPECT_FALSE(timer().isRest());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerTimerTest, TheButtonStartingABreakOffersTheRatingAfterAMoment) {
    timer().setIsRest(true);
    controller->timerViewControllerStartStopTimerButtonPressed();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(maker.rateOffers, 0);
    scheduler.advance(0.3);
    EXPECT_EQ(maker.rateOffers, 1);
}

TEST_F(KTRootControllerTimerTest, AddingATaskWithATitleSelectsItOrReportsTheRefusal) {
    std::optional<bool> added;
    controller->timerViewControllerAddTaskWithTitle("Write", [&](bool ok) { added = ok; });
    EXPECT_EQ(added, true);
    EXPECT_EQ(list().taskByID(list().selectedId)->localizedTitle, "Write");
    const auto selected = list().selectedId;
    list().refusesNewTasks = true;
    controller->timerViewControllerAddTaskWithTitle("Read", [&](bool ok) { added = ok; });
    EXPECT_EQ(added, false);
    EXPECT_EQ(list().selectedId, selected);
}

TEST_F(KTRootControllerTimerTest, CompletingTheSelectedTaskLeavesTheDefaultTaskAlone) {
    list().addFakeTask({"other", "Other", true, true});
    list().addFakeTask({"t", "Task", true, false});
    list().selectedId = "other";
    controller->timerViewControllerCompleteSelectedTask();
    list().selectedId = "t";
    controller->timerViewControllerCompleteSelectedTask();
    EXPECT_EQ(list().completedIds, std::vector<std::string>{"t"});
}

} // namespace
