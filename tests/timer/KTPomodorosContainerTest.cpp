#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/Clock.h"
#include "tests/support/LogCapture.h"
#include "tests/timer/TimerFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

class IntervalContainer : public TimerFixture {
  protected:
    IntervalContainer() {
        list->selectedTaskID = "task";
        container.tick(); // an idle timer follows the next round
    }
    // Sets the clock, which may go back, and ticks.
    void clockAt(double t) {
        Clock::setFixedNow(t);
        container.tick();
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

// Lengths of 0 everywhere once chained intervals at the same moment for ever, so auto-repeat stops
// there; a 0-minute work interval alone once stopped the run too, where its break must follow.
TEST_F(IntervalContainer, AutoRepeatStopsOnlyWhenEveryIntervalIsZeroMinutes) {
    struct Case {
        const char* name;
        std::uint64_t work, shortBreak, longBreak;
        std::int64_t state, round;
        double duration;
    };
    const Case cases[] = {
        {"ZeroWorkIsFollowedByItsBreak", 0, 5, 15, 1, 1, 300},
        {"EveryLengthZeroStops", 0, 0, 0, 0, 0, 0},
    };
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        settings.setPomodoroLenght(c.work);
        settings.setRestTime(c.shortBreak);
        settings.setBigRestTime(c.longBreak);
        const double start = scheduler.now() + 7 * 3600; // a fresh run
        tickAt(start);
        ASSERT_EQ(timer.duration(), 0);
        timer.start();
        tickAt(start + 1);
        EXPECT_EQ(records(start), "W0@0");
        EXPECT_EQ(timer.completionState(), c.state);
        EXPECT_EQ(timer.roundIndex(), c.round);
        EXPECT_EQ(timer.duration(), c.duration);
        if (c.state == 1) {
            EXPECT_EQ(timer.startTimeStamp(), start);
        }
        timer.resetTimer();
    }
}

// The records are kept in start order, and the next round once followed the record that starts
// last: after the clock was set back that is a record from the future, and the timer offered the
// same break again and again (with auto-repeat, an hour of ticks recorded 11 breaks and no work).
TEST_F(IntervalContainer, AfterTheClockWentBackTheNextRoundFollowsTheRecordMadeLast) {
    struct Case {
        const char* name;
        bool autoRepeat;
        const char* afterAnHour;
    };
    const Case cases[] = {
        {"WithoutAutoRepeat", false, "B1@-7200 W0@0"},
        {"WithAutoRepeat", true, "B1@-7200 ~W2@-6900 ~B3@-5400 ~W4@-5100 W0@0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setIsAutorepeatEnabled(false);
        container.deleteAllChilds();
        clockAt(t0);
        timer.start();
        clockAt(t0 + 1500.1);
        ASSERT_EQ(records(), "W0@0");
        settings.setIsAutorepeatEnabled(c.autoRepeat);

        const double back = t0 - 7200; // 2 h 25 min before W0 ended
        clockAt(back);
        ASSERT_EQ(timer.roundIndex(), 1);
        timer.start();
        clockAt(back + 300.1);
        EXPECT_EQ(timer.roundIndex(), 2);
        EXPECT_FALSE(timer.isRest());

        for (double t = back + 301; t <= back + 3900; t += 1)
            clockAt(t);
        EXPECT_EQ(records(), c.afterAnHour);
        timer.resetTimer();
    }
}

// The record made last is not always the one dated latest; once it was deleted, the next round
// followed the record dated latest again and offered the break just recorded.
TEST_F(IntervalContainer, DeletingTheRecordMadeLastHandsItsPlaceToTheRecordBeforeIt) {
    struct Case {
        const char* name;
        bool deleteAsArray;
        bool deleteRecordMadeLast;
        std::int64_t round;
    };
    const Case cases[] = {
        {"DeletedAlone", false, true, 2},
        {"DeletedInAList", true, true, 2},
        {"OtherRecordDeleted", false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        container.setLastRecordedPomodoroID(std::nullopt);
        clockAt(t0);
        timer.start();
        clockAt(t0 + 1500.1);
        const double back = t0 - 7200;
        clockAt(back);
        timer.start();
        clockAt(back + 301);
        timer.start();
        clockAt(back + 1801.1);
        ASSERT_EQ(records(), "B1@-7200 W2@-6899 W0@0");
        ASSERT_EQ(timer.roundIndex(), 3);

        const auto deleted = container.totalChildAtIndex(c.deleteRecordMadeLast ? 1 : 2);
        if (c.deleteAsArray)
            container.deleteChildsArray({deleted});
        else
            container.deleteChild(deleted.get());
        clockAt(back + 1802);
        EXPECT_EQ(timer.roundIndex(), c.round);
    }
}

// A running timer whose start the clock fell behind showed more time left than the interval's
// length (11400 s for a 15-minute break after the clock went back 3 h). It runs its full length
// from the moment that is seen; a paused timer keeps the time already worked.
TEST_F(IntervalContainer, ClockSetBackBehindARunningTimerRestartsItNow) {
    settings.setIsAutorepeatEnabled(true);
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "Paused" : "Running");
        container.deleteAllChilds();
        timer.resetTimer();
        clockAt(t0);
        timer.setIsRest(true);
        timer.setRoundIndex(7);
        timer.setDuration(900);
        timer.start();
        clockAt(t0 + 300);
        if (paused) timer.pause();

        const double back = t0 - 3 * 3600;
        clockAt(back);
        EXPECT_EQ(timer.timeIntervalToEnd(), paused ? 600 : 900);
        EXPECT_EQ(timer.completionState(), paused ? 2 : 1);
        if (paused) timer.resume();
        clockAt(back + (paused ? 600.1 : 900.1));
        EXPECT_EQ(records().substr(0, 9), paused ? "B7@-11100" : "B7@-10800");
    }
}

// A work record dated an hour ahead of the clock and a break left running through two days of
// sleep: the catch-up once recorded a break after every break, 575 of them in one tick.
TEST_F(IntervalContainer, CatchUpAfterTheClockWentBackFollowsTheRecordsItMakes) {
    settings.setIsAutorepeatEnabled(true);
    const double now = t0 + 2 * 86400;
    addRecord(3, false, 0, now + 3600);
    clockAt(t0);
    timer.setRoundIndex(1);
    timer.setIsRest(true);
    timer.setDuration(300);
    timer.start();

    clockAt(now);

    // Two days after its end the six-hour rule starts every interval again at work round 0,
    // until the goal of 8 stops the run.
    EXPECT_EQ(records(), "B1@0 ~W0@300 ~W0@1800 ~W0@3300 ~W0@4800 ~W0@6300 ~W0@7800 ~W0@9300 ~W0@10800 "
                         "W0@176400");
    EXPECT_EQ(timer.completionState(), 0);
}

// Stored data can hold a running timer that started before any record could exist, or at no
// finite time: adding an interval's length to such a start changes nothing (or almost nothing),
// and the catch-up once ran for ever, or made a million records. Such a timer reads as idle, and
// one catch-up records at most a day of one-minute intervals.
TEST_F(IntervalContainer, CatchUpOfImpossibleStoredStartsEnds) {
    struct Case {
        const char* name;
        std::int64_t state;
        double start;
        double pause;
        std::size_t recordsMade;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"MinusInfinity", 1, -inf, 0, 0},
        {"MinusTenToTheTwenty", 1, -1e20, 0, 0},
        {"Zero", 1, 0, 0, 0},
        {"NotANumber", 1, std::nan(""), 0, 0},
        {"Infinity", 1, inf, 0, 0},
        {"PausedAtNoTime", 2, t0 - 600, std::nan(""), 0},
        {"LeftCompletedAtZero", 3, 0, 0, 0},
        {"SixtyDaysAgoStopsAfterADayOfOneMinuteIntervals", 1, t0 - 60 * 86400, 0, 1440},
    };
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        Value stored = ZKTreeItemDictionary::toDictionary(timer);
        stored.mutableDictionary()["completionState"] = c.state;
        stored.mutableDictionary()["startTimeStamp"] = c.start;
        stored.mutableDictionary()["pauseTimeStamp"] = c.pause;
        stored.mutableDictionary()["parentPomodoroID"] = "stored chain";
        timer.configureWithDictionary(stored,
                                      ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions());
        LogCapture log;

        container.tick();

        EXPECT_EQ(container.totalChildsCount(), c.recordsMade);
        EXPECT_EQ(timer.completionState(), 0);
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& line) { return line.starts_with("WARNING::"); }),
                  1);
    }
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
    addRecord(3, false, 0, day + 2000, 1500);
    addRecord(3, false, 0, day + 1000, 1500);
    addRecord(3, false, 0, day + 2500, 1500);
    addRecord(3, false, 0, day + 2500, 60);
    container.sortPomodorosAndCutCrosses();
    EXPECT_EQ(records(day), "W0@1000 W0@2500");
}

TEST_F(IntervalContainer, CrossesAreFoundBetweenNeighboursInChildOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> records; // start after midnight, length
        bool sortFirst;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, false, false},
        {"apart", {{1000, 1500}, {3000, 1500}}, false, false},
        {"the second starts inside the first", {{1000, 1500}, {2000, 1500}}, false, true},
        // Sorted by start, the two overlapping ones become neighbours.
        {"overlapping ones apart in child order", {{1000, 1500}, {9000, 60}, {2000, 60}}, false, false},
        {"the same once sorted", {{1000, 1500}, {9000, 60}, {2000, 60}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        // Inside a loading bracket the records keep the order given; its end sorts them.
        container.beginLoading();
        for (const auto& [start, length] : c.records)
            addRecord(3, false, 0, day + start, length);
        if (c.sortFirst) container.sortPomodorosByTimeAppearing();
        EXPECT_EQ(container.hasCrosses(), c.expected);
        container.endLoading();
        container.checkCrossedItems();
        EXPECT_EQ(container.totalChildsCount(), c.records.size()) << "nothing is cut";
    }
    EXPECT_FALSE(container.updateTimer());
}

// A splice names the records that joined or changed, and the end of loading checks those alone, as
// the others kept their order; a list changed otherwise in the same bracket is checked whole.
TEST_F(IntervalContainer, TheEndOfLoadingPutsSplicedRecordsInOrder) {
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* expected;
    };
    auto recordAt = [&](double start) { return KTPomodorosContainer::pomodoroWith(1500, std::nullopt, t0 + start); };
    const std::vector<Case> cases = {
        {"a record joins out of place",
         [&] { container.spliceChildItems({}, {{0, recordAt(-1000)}}); },
         "W0@-9000 W0@-6000 W0@-3000 W0@-1000"},
        {"a kept record's start changed",
         [&] {
             static_cast<KTPomodoro&>(*container.totalChildAtIndex(1)).setStartTimeStamp(t0 - 1000);
             container.spliceChildItems({}, {}, {1});
         },
         "W0@-9000 W0@-3000 W0@-1000"},
        {"the list changed before the splice",
         [&] {
             container.addChild(recordAt(-500), 0);
             container.spliceChildItems({}, {{2, recordAt(-7000)}});
         },
         "W0@-9000 W0@-7000 W0@-6000 W0@-3000 W0@-500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        for (double start : {-9000.0, -6000.0, -3000.0})
            addRecord(3, false, 0, t0 + start);
        container.beginLoading();
        c.change();
        container.endLoading();
        EXPECT_EQ(records(t0), c.expected);
    }
}

} // namespace
