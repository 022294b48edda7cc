/*
 * Checks how the round manager picks the next interval and how the container plans notifications
 * for the intervals ahead. Rounds number work and breaks together: even rounds are work, odd ones
 * breaks. Most tests put finished or skipped records into the container, from which the manager
 * works out the next round; its kind and length come from the settings or the selected work type.
 * The plan starts from the running timer instead, so those tests start it first. Settings, clock,
 * records and timer are shared within a test, so a loop over cases has to replace what the
 * previous case left.
 */
#include "model/ZKTreeItemDictionary.h"
#include "settings/KTWorkType.h"
#include "settings/KTWorkTypesManager.h"
#include "tests/timer/TimerFixture.h"

#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

using Plan = std::vector<KTLocalPushNotificationConfigurator>;

// "type@offset>next" per item, offsets from `origin`.
std::string describe(const Plan& plan, double origin) {
    // The write position serves as the separator test: nothing is written before the first item,
    // so no space leads and an empty plan gives an empty string.
    std::ostringstream text;
    for (const auto& item : plan)
        text << (text.tellp() > 0 ? " " : "") << item.type << "@" << item.timeStamp - origin << ">"
             << item.nextIntervalDuration;
    return text.str();
}

class RoundManager : public TimerFixture {
  protected:
    // Refers into the fixture's container, which exists by now because the base class is built
    // before this member.
    KTRoundManager& rounds = *container.roundManager();
};

TEST_F(RoundManager, FirstIntervalIsWorkWhateverTheSettings) {
    settings.setResetRoundIfRestIsMoreThatBigRest(false);
    EXPECT_EQ(rounds.roundIndexSkipRestIfWaitTooLong(false), 0);
    EXPECT_EQ(rounds.roundIndex(), 0);
}

// State 3 is an interval that ran to its end, state 4 one that was skipped.
struct NextRoundCase {
    const char* name;
    std::int64_t state;
    bool isRest;
    std::int64_t round;
    double endedAgo; // seconds before now
    // Both this and waitRule must be on for a long wait to drop the break that is due.
    bool resetSetting;
    bool waitRule;
    std::int64_t expected;
};

TEST_F(RoundManager, NextRoundFollowsTheLastRecord) {
    // The first two rows bracket the wait limit: with a long break of 900 s, a wait of 600 s still
    // leads to break 5, but 900 s starts again at 0. The wait only matters when a break is due, so
    // five hours after break 5 comes work 6. Seven idle hours give 0 even with both switches off.
    const NextRoundCase cases[] = {
        {"WorkEndedTenMinutesAgoIsFollowedByItsBreak", 3, false, 4, 600, true, true, 5},
        {"WorkEndedOneLongBreakAgoStartsAgain", 3, false, 4, 900, true, true, 0},
        {"WithoutTheResetSettingTheBreakFollows", 3, false, 4, 900, false, true, 5},
        {"WithoutTheWaitRuleTheBreakFollows", 3, false, 4, 3600, true, false, 5},
        {"BreakEndedFiveHoursAgoIsFollowedByWork", 3, true, 5, 5 * 3600, true, true, 6},
        {"SevenIdleHoursAlwaysStartAgain", 3, true, 5, 7 * 3600, false, false, 0},
        {"SkippedWorkIsRunAgain", 4, false, 6, 60, true, true, 6},
        {"SkippedBreakIsFollowedByWork", 4, true, 7, 60, true, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        settings.setResetRoundIfRestIsMoreThatBigRest(c.resetSetting);
        const double end = scheduler.now() - c.endedAgo;
        // Both kinds of record must end at the same moment for endedAgo to hold. A finished one
        // ends at start plus length. A skipped one ends at its skip time, 100 s after its start,
        // although its planned end lies 1400 s later.
        if (c.state == 3)
            addRecord(3, c.isRest, c.round, end - 300, 300);
        else
            addRecord(4, c.isRest, c.round, end - 100, 1500, end);
        EXPECT_EQ(rounds.roundIndexSkipRestIfWaitTooLong(c.waitRule), c.expected);
    }
}

TEST_F(RoundManager, ResetRoundIndexHoldsUntilATimerStarts) {
    addRecord(3, false, 2, t0 - 1560, 1500);
    ASSERT_EQ(rounds.roundIndex(), 3);
    container.resetRoundIndex();
    EXPECT_EQ(rounds.roundIndex(), 0);
    // Starting the timer clears the reset but adds no record, so the finished work of round 2
    // counts again and gives 3.
    timer.start();
    EXPECT_FALSE(rounds.needResetRoundIndex());
    EXPECT_EQ(rounds.roundIndex(), 3);
}

TEST_F(RoundManager, EveryNthBreakIsLong) {
    // Spells rounds 0 to last as letters: W for work, S for a short break, L for a long one.
    auto kinds = [&](std::int64_t last) {
        std::string text;
        for (std::int64_t round = 0; round <= last; ++round) {
            const auto c = rounds.configurationForRoundAtIndex(round);
            text += !c.isRest ? 'W' : c.isBigRest ? 'L' : 'S';
        }
        return text;
    };
    // With a period of four, the long breaks are the fourth and the eighth, rounds 7 and 15.
    EXPECT_EQ(kinds(15), "WSWSWSWLWSWSWSWL");
    settings.setPomodorosInPeriodCount(1);
    EXPECT_EQ(kinds(5), "WLWLWL");
}

TEST_F(RoundManager, LengthsComeFromTheSelectedWorkTypeElseTheSettings) {
    EXPECT_EQ(rounds.configurationForRoundAtIndex(0).duration, 1500);
    EXPECT_EQ(rounds.configurationForRoundAtIndex(1).duration, 300);
    EXPECT_EQ(rounds.configurationForRoundAtIndex(7).duration, 900);

    // The type's values are in minutes, the configuration's in seconds: 50 becomes 3000. Its
    // period of 2 makes the second break, round 3, the long one.
    auto type = settings.workTypesManager()->addNewWorkType();
    type->setWorkIntervalDuration(50);
    type->setShortBreakIntervalDuration(10);
    type->setLongBreakIntervalDuration(30);
    type->setLongBreakAfterIntervals(2);
    settings.setSelectedWorkTypeID(type->ID());
    EXPECT_EQ(rounds.configurationForRoundAtIndex(0).duration, 3000);
    EXPECT_EQ(rounds.configurationForRoundAtIndex(1).duration, 600);
    EXPECT_EQ(rounds.configurationForRoundAtIndex(3).duration, 1800);
    EXPECT_TRUE(rounds.configurationForRoundAtIndex(3).isBigRest);
}

// A work type with a long-break period of 0 once divided by zero; it now uses the global period.
TEST_F(RoundManager, WorkTypeWithoutLongBreakPeriodUsesTheGlobalOne) {
    auto type = settings.workTypesManager()->addNewWorkType();
    type->setLongBreakAfterIntervals(0);
    settings.setSelectedWorkTypeID(type->ID());
    // A period of 2 differs from the default of four, under which round 3 would be a short break.
    settings.setPomodorosInPeriodCount(2);
    EXPECT_FALSE(rounds.configurationForRoundAtIndex(1).isBigRest);
    EXPECT_TRUE(rounds.configurationForRoundAtIndex(3).isBigRest);
}

TEST_F(RoundManager, BreakOfZeroMinutesIsNeverRun) {
    settings.setRestTime(0);
    // Break 1 is due after this record, but at 0 minutes it is passed over and work round 2 comes
    // next.
    addRecord(3, false, 0, t0 - 1560, 1500);
    const auto next = rounds.configurationForCurrentRoundSkipRest(false);
    EXPECT_FALSE(next.isRest);
    EXPECT_EQ(next.roundIndex, 2u);
}

TEST_F(RoundManager, SkipRestTurnsAnyBreakIntoTheFollowingWork) {
    addRecord(3, false, 2, t0 - 1560, 1500);
    EXPECT_EQ(rounds.configurationForCurrentRoundSkipRest(false).roundIndex, 3u);
    const auto next = rounds.configurationForCurrentRoundSkipRest(true);
    EXPECT_FALSE(next.isRest);
    EXPECT_EQ(next.roundIndex, 4u);
    EXPECT_EQ(next.duration, 1500);
}

class NotificationPlan : public RoundManager {
  protected:
    // Running work of round 2 that ends in 600 s, with 5 work intervals done today.
    void SetUp() override {
        for (int i = 0; i < 5; ++i)
            addRecord(3, false, 0, day + 3600 * (i + 1), 1500);
        timer.setRoundIndex(2);
        timer.setDuration(1500);
        timer.start();
        // Moved back only after start(), which sets the start to the current time. 900 of the 1500
        // s are then gone and 600 remain.
        timer.setStartTimeStamp(t0 - 900);
    }
};

TEST_F(NotificationPlan, AutoRepeatPlansEveryEndUpToTheDailyGoal) {
    settings.setIsAutorepeatEnabled(true);
    // The running work is the sixth of the day, ending at 600. Break 3 ends at 900, the seventh
    // work at 2400, break 5 at 2700 and the eighth work at 4200. That reaches the goal of 8, so
    // the last item has type 3 instead of 0; the break after it would be round 7, a long one of
    // 900 s.
    EXPECT_EQ(describe(container.localPushNotificationsArray(), t0),
              "0@600>300 2@900>1500 0@2400>300 2@2700>1500 3@4200>900");
}

TEST_F(NotificationPlan, WithoutAutoRepeatOnlyTheCurrentEnd) {
    EXPECT_EQ(describe(container.localPushNotificationsArray(), t0), "0@600>300");
}

// A goal of 0 means no goal: the plan neither divides by it nor announces a goal reached.
TEST_F(NotificationPlan, NoDailyGoalPlansOnlyTheCurrentEnd) {
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(0);
    EXPECT_EQ(describe(container.localPushNotificationsArray(), t0), "0@600>300");
}

TEST_F(NotificationPlan, PausedTimerPlansAsIfResumedNow) {
    at(t0 + 500);
    timer.pause();
    at(t0 + 1000);
    // The pause came after 1400 s of work, so 100 s remain, counted from now and not from the
    // moment of the pause.
    EXPECT_EQ(describe(container.localPushNotificationsArray(), t0 + 1000), "0@100>300");
}

TEST_F(NotificationPlan, PastEndsAreLeftOut) {
    // The interval's planned end, t0 + 600, is already 100 s in the past.
    at(t0 + 700);
    EXPECT_EQ(describe(container.localPushNotificationsArray(), t0), "");
}

// The plan once held every interval up to the goal: a goal of 10^6 made 1,999,989 items, 10^9
// ran out of memory and a stored 2^63 - 1 overflowed the target round. It now ends a day ahead.
TEST_F(RoundManager, PlanReachesNoFurtherThanADayAheadForAnyGoal) {
    struct Case {
        const char* name;
        std::uint64_t goal;
        std::size_t items;
        std::int32_t lastType;
    };
    // A goal of 8 gives eight work intervals and the seven breaks between them, 15 items. For the
    // huge goals the 88th item ends at minute 1430; the next work would end at 1455, beyond the
    // day's 1440.
    const Case cases[] = {
        {"NoGoal", 0, 1, 0},
        {"GoalOfOneEndsWithTheCurrentInterval", 1, 1, 3},
        {"GoalOfEight", 8, 15, 3},
        // 11 cycles of four work intervals and four breaks (130 minutes) end at 1430 minutes.
        {"GoalOfAMillion", 1'000'000, 88, 2},
        {"LargestStoredGoal", std::numeric_limits<std::uint64_t>::max(), 88, 2},
        {"LargestSignedGoal", std::numeric_limits<std::int64_t>::max(), 88, 2},
    };
    settings.setIsAutorepeatEnabled(true);
    timer.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setPomodorosPerDay(c.goal);
        const auto plan = container.localPushNotificationsArray();
        // Stops the test on a wrong size, as back() on an empty plan is undefined.
        ASSERT_EQ(plan.size(), c.items);
        EXPECT_EQ(plan.back().type, c.lastType);
        EXPECT_LE(plan.back().timeStamp, t0 + 86400);
    }
}

// Lengths of 0 minutes never move the plan's end on: the round count bounds it as well.
TEST_F(RoundManager, PlanOfZeroMinuteIntervalsIsBounded) {
    settings.setIsAutorepeatEnabled(true);
    settings.setPomodorosPerDay(1'000'000);
    settings.setRestTime(0);
    settings.setBigRestTime(0);
    timer.start();
    settings.setPomodoroLenght(0);
    // The end of the running interval plus 2880 rounds, two for each minute of a day.
    EXPECT_EQ(container.localPushNotificationsArray().size(), 1u + 2 * 24 * 60);
}

// The largest stored round once made the next one overflow to -2^63; negative rounds went on below
// 0. Stored rounds outside every sane range read as 0. (A round past the integer's range, 1e30,
// reads as missing: NumberRange.)
TEST_F(RoundManager, StoredRoundsOutsideTheSaneRangeReadAsZero) {
    struct Case {
        const char* name;
        std::int64_t state;
        bool isRest;
        Value storedRound;
        std::int64_t next;
    };
    const Case cases[] = {
        {"SaneRoundIsFollowed", 3, false, std::int64_t(4), 5},
        {"RoundOfTenToTheEighteen", 3, false, 1e18, 1},
        {"LargestRound", 3, true, std::numeric_limits<std::int64_t>::max(), 1},
        {"NegativeRound", 3, false, std::int64_t(-5), 1},
        {"SkippedWorkOfTheSmallestRound", 4, false, std::numeric_limits<std::int64_t>::min(), 0},
    };
    // Keeps the wait out of the result: the skipped record ended 1000 s ago, longer than a long
    // break, and its 0 must come from its round.
    settings.setResetRoundIfRestIsMoreThatBigRest(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        auto record = addRecord(c.state, c.isRest, 0, t0 - 1560, 1500, t0 - 1000);
        // The round goes in through the dictionary, the way stored data reaches a record.
        Value stored = ZKTreeItemDictionary::toDictionary(*record);
        stored.mutableDictionary()["roundIndex"] = c.storedRound;
        record->configureWithDictionary(stored,
                                        ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions());
        // The record itself keeps the odd value; it is the round manager that reads it as 0.
        ASSERT_NE(record->roundIndex(), 0);
        EXPECT_EQ(rounds.roundIndex(), c.next);
    }
}

TEST_F(RoundManager, PlanOfATimerWithAStoredRoundOutsideTheSaneRangeStartsAtZero) {
    settings.setIsAutorepeatEnabled(true);
    timer.start();
    // The timer stays on the same run throughout, so only its round can make a later plan differ
    // from this one.
    const std::string fromZero = describe(container.localPushNotificationsArray(), t0);
    for (std::int64_t round : {std::numeric_limits<std::int64_t>::max(), std::int64_t(-5)}) {
        SCOPED_TRACE(round);
        timer.setRoundIndex(round);
        EXPECT_EQ(describe(container.localPushNotificationsArray(), t0), fromZero);
    }
}

TEST_F(RoundManager, IdleTimerHasNoPlan) {
    EXPECT_TRUE(container.localPushNotificationsArray().empty());
}

} // namespace
