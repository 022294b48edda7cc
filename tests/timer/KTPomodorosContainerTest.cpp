#include "TimerFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class IntervalContainer : public TimerFixture {
  protected:
    IntervalContainer() {
        list->selectedTaskID = "task";
        container.tick(); // an idle timer follows the next round
    }
    std::size_t recordAdditions() const {
        return static_cast<std::size_t>(
            std::count(list->events.begin(), list->events.end(), "added KTPomodoro"));
    }
};

TEST_F(IntervalContainer, IdleTimerFollowsTheNextRoundOnEveryTick) {
    EXPECT_EQ(timer.duration(), 1500);
    settings.setPomodoroLenght(50);
    tickAt(t0 + 1);
    EXPECT_EQ(timer.duration(), 3000);
}

TEST_F(IntervalContainer, WithoutAutoRepeatACompletedWorkIntervalLeavesTheTimerIdleForItsBreak) {
    timer.start();
    const auto chain = timer.parentPomodoroID();
    ASSERT_TRUE(chain && !chain->empty());
    tickAt(t0 + 1500);
    EXPECT_EQ(records(), "");
    tickAt(t0 + 1500.1);

    EXPECT_EQ(records(), "W0@0");
    const auto record = container.lastPomodoro();
    EXPECT_EQ(record->parentTaskID(), "task");
    EXPECT_EQ(record->parentPomodoroID(), chain);
    EXPECT_EQ(record->commonTimeInterval(), 1500);
    EXPECT_EQ(timer.completionState(), 0);
    EXPECT_EQ(timer.roundIndex(), 1);
    EXPECT_TRUE(timer.isRest());
    EXPECT_EQ(timer.duration(), 300);
    EXPECT_TRUE(timer.parentPomodoroID() && *timer.parentPomodoroID() != *chain &&
                *timer.parentPomodoroID() != record->ID());
}

TEST_F(IntervalContainer, AutoRepeatRunsBackToBackUntilTheDailyGoal) {
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(4);
    addRecord(3, false, 0, day + 3600);
    addRecord(3, false, 0, day + 7200);
    tickAt(t0);
    timer.start();
    tickAt(t0 + 1500.1);
    EXPECT_EQ(timer.completionState(), 1);
    EXPECT_EQ(timer.startTimeStamp(), t0 + 1500);
    EXPECT_EQ(timer.parentPomodoroID(), container.lastPomodoro()->ID());
    tickAt(t0 + 1800.1);
    tickAt(t0 + 3300.1);

    EXPECT_EQ(records(day), "W0@3600 W0@7200 W0@32400 ~B1@33900 ~W2@34200");
    EXPECT_EQ(timer.completionState(), 0);
    EXPECT_NE(timer.parentPomodoroID(), container.lastPomodoro()->ID());
}

// A machine asleep for two hours in the middle of a run: the first tick records every interval
// that ended meanwhile, each starting where the previous one ended, silently. The daily goal of 0
// (no goal) must not stop the run, nor divide anything; the catching up is a loop, not recursion.
TEST_F(IntervalContainer, TwoHourSleepCatchesUpBackToBackAndSilently) {
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(0);
    timer.start();
    list->events.clear();

    tickAt(t0 + 7200);

    EXPECT_EQ(records(), "W0@0 ~B1@1500 ~W2@1800 ~B3@3300 ~W4@3600 ~B5@5100 ~W6@5400");
    EXPECT_EQ(timer.completionState(), 1);
    EXPECT_EQ(timer.roundIndex(), 7);
    EXPECT_EQ(timer.duration(), 900);
    EXPECT_EQ(timer.startTimeStamp(), t0 + 6900);
    EXPECT_EQ(timer.parentPomodoroID(), container.lastPomodoro()->ID());
    // Only the timer's own completion, which the shell hears (and, being late, does not announce).
    EXPECT_EQ(list->events, std::vector<std::string>{"prop completionState"});
}

TEST_F(IntervalContainer, CompletionMoreThanTheLongestIntervalLateIsSilent) {
    struct Case {
        double lateBy;
        std::size_t additions;
    };
    for (const Case& c : {Case{10, 1}, Case{1499, 1}, Case{1500, 0}, Case{3000, 0}}) {
        SCOPED_TRACE(c.lateBy);
        container.deleteAllChilds();
        timer.start();
        const double end = timer.startTimeStamp() + timer.duration();
        list->events.clear();
        tickAt(end + c.lateBy);
        EXPECT_EQ(container.totalChildsCount(), 1u);
        EXPECT_EQ(recordAdditions(), c.additions);
        EXPECT_EQ(container.lastPomodoro()->startTimeStamp(), end - 1500);
        tickAt(scheduler.now() + 1); // back to idle work for the next case
        timer.setRoundIndex(0);
        timer.setIsRest(false);
        timer.setDuration(1500);
    }
}

// Lengths of 0 once chained intervals at the same moment for ever.
TEST_F(IntervalContainer, IntervalOfLengthZeroNeverStartsAnother) {
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(0);
    settings.setPomodoroLenght(0);
    settings.setRestTime(0);
    settings.setBigRestTime(0);
    tickAt(t0);
    ASSERT_EQ(timer.duration(), 0);
    timer.start();
    tickAt(t0 + 1);
    EXPECT_EQ(records(), "W0@0");
    EXPECT_EQ(timer.completionState(), 0);
}

TEST_F(IntervalContainer, SkippedBreakWithAutoRepeatStartsWorkNowChainedToIt) {
    settings.setIsAutorepeatEnabled(true);
    addRecord(3, false, 0, t0 - 1560);
    tickAt(t0);
    ASSERT_TRUE(timer.isRest());
    timer.start();
    at(t0 + 100);
    timer.skip();

    EXPECT_EQ(records(t0 - 1560), "W0@0 b1@1660");
    EXPECT_EQ(container.lastPomodoro()->skipTimeStamp(), t0 + 100);
    EXPECT_EQ(timer.completionState(), 1);
    EXPECT_FALSE(timer.isRest());
    EXPECT_EQ(timer.roundIndex(), 2);
    EXPECT_EQ(timer.startTimeStamp(), t0 + 100);
    EXPECT_EQ(timer.parentPomodoroID(), container.lastPomodoro()->ID());
}

TEST_F(IntervalContainer, SkippedBreakWithoutAutoRepeatLeavesWorkIdle) {
    addRecord(3, false, 0, t0 - 1560);
    tickAt(t0);
    timer.start();
    timer.skip();
    EXPECT_EQ(timer.completionState(), 0);
    EXPECT_FALSE(timer.isRest());
    EXPECT_EQ(timer.roundIndex(), 2);
}

TEST_F(IntervalContainer, SkippedWorkIsOfferedAgainAndNeverStartsAnything) {
    for (bool autoRepeat : {false, true}) {
        SCOPED_TRACE(autoRepeat);
        settings.setIsAutorepeatEnabled(autoRepeat);
        container.deleteAllChilds();
        addRecord(3, true, 3, scheduler.now() - 400, 300);
        tickAt(scheduler.now() + 1);
        ASSERT_EQ(timer.roundIndex(), 4);
        timer.start();
        at(scheduler.now() + 60);
        timer.skip();
        EXPECT_EQ(container.lastPomodoro()->completionState(), 4);
        EXPECT_EQ(timer.completionState(), 0);
        EXPECT_EQ(timer.roundIndex(), 4);
        EXPECT_FALSE(timer.isRest());
    }
}

TEST_F(IntervalContainer, StartSkipRestTurnsAPendingBreakIntoWorkStartedNow) {
    addRecord(3, false, 2, t0 - 1560);
    tickAt(t0);
    ASSERT_TRUE(timer.isRest());
    at(t0 + 30);
    timer.startSkipRest(true);
    EXPECT_EQ(timer.completionState(), 1);
    EXPECT_FALSE(timer.isRest());
    EXPECT_EQ(timer.roundIndex(), 4);
    EXPECT_EQ(timer.duration(), 1500);
    EXPECT_EQ(timer.startTimeStamp(), t0 + 30);
}

TEST_F(IntervalContainer, TimerLeftCompletedIsRecordedAtItsPlannedEnd) {
    timer.setCompletionState(3);
    timer.setStartTimeStamp(t0 - 5000);
    timer.setParentPomodoroID("stored chain");
    tickAt(t0);
    EXPECT_EQ(records(t0 - 5000), "W0@0");
    EXPECT_EQ(container.lastPomodoro()->parentPomodoroID(), "stored chain");
    EXPECT_EQ(timer.completionState(), 0);
    EXPECT_EQ(timer.duration(), 1500); // idle again, configured for the next round
}

TEST_F(IntervalContainer, TimerWithoutChainIdGetsOneWhenRecorded) {
    timer.start();
    timer.setParentPomodoroID(std::nullopt);
    tickAt(t0 + 1501);
    const auto chain = container.lastPomodoro()->parentPomodoroID();
    EXPECT_TRUE(chain && !chain->empty());
}

TEST_F(IntervalContainer, NewStartReordersTheRecordsOutsideLoadingOnly) {
    auto a = addRecord(3, false, 0, t0 - 9000);
    auto b = addRecord(3, false, 0, t0 - 6000);
    addRecord(3, false, 0, t0 - 3000);
    a->setStartTimeStamp(t0 - 4500);
    EXPECT_EQ(records(t0), "W0@-6000 W0@-4500 W0@-3000");

    container.beginLoading();
    b->setStartTimeStamp(t0 - 1000);
    EXPECT_EQ(records(t0), "W0@-1000 W0@-4500 W0@-3000");
    container.endLoading(); // the bracket's end puts them back in order
    EXPECT_EQ(records(t0), "W0@-4500 W0@-3000 W0@-1000");
}

TEST_F(IntervalContainer, CuttingCrossesKeepsTheEarlierOfTwoOverlappingRecords) {
    addRecord(3, false, 0, 2000, 1500);
    addRecord(3, false, 0, 1000, 1500);
    addRecord(3, false, 0, 2500, 1500);
    addRecord(3, false, 0, 2500, 60);
    container.sortPomodorosAndCutCrosses();
    EXPECT_EQ(records(0), "W0@1000 W0@2500");
}

} // namespace
