/*
 * Checks a task's due date and the moments derived from it: the reminder, the move to urgent and
 * the time until which the task stays hidden. Offsets are seconds before the due date, where 0
 * means the due moment itself and -1 means switched off; a due date of 0 means none. The tests pin
 * a zone and a clock and compare local times, often around clock changes, because days ahead are
 * counted on the calendar and not as multiples of 86400 s. The completion-block variants also
 * decide at once whether the task becomes urgent.
 */
#include "model/ZKTreeItemDictionary.h"
#include "tests/tasks/task/TaskTest.h"
#include "util/ZKDate.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Adds the shipped settings and a builder for the tests that switch a due date on; a test that
// does not call useShippedSettings keeps the settings of the base fixture.
class KTTaskDueDatesTest : public TaskTest {
  protected:
    // Settings whose move-to-urgent default is one day, as shipped.
    void useShippedSettings() { settings = ZKTreeItem::create<HVAppSettings>(); }

    // Both times are local to the zone of the case.
    struct AllDayCase {
        const char* zone;
        const char* now;
        const char* due;
    };
    // A new all-day task whose due date is switched on at `now` in `zone`.
    std::shared_ptr<KTTask> allDayTaskSwitchedOn(const AllDayCase& c) {
        // The zone is pinned first so that the time given next is taken as local time there.
        pin(c.zone, 2);
        setNow(c.now);
        auto task = ZKTreeItem::create<KTTask>();
        // All-day has to be set before the defaults are filled in, since they give such a task one
        // minute past midnight and any other the current time of day.
        task->setAllDayTask(true);
        task->setDefaultValuesAfterDueDateEnabling();
        return task;
    }
};

TEST_F(KTTaskDueDatesTest, DueDatesLoseTheirSecondsAlsoWhileLoading) {
    auto task = ZKTreeItem::create<KTTask>();
    task->setDueDate(at("2024-05-07 12:34:56") + 0.75);
    // The time is cut down, not rounded: 56.75 s would otherwise have given 12:35.
    EXPECT_EQ(local(task->dueDate()), "2024-05-07 12:34:00");

    const Value::Dictionary stored{
        {"className", "KTTask"}, {"id", "t"}, {"dueDate", at("2024-10-27 02:30:59")}};
    ZKTreeItemDictionary::configureWithDictionary(*task, Value(stored));
    EXPECT_EQ(task->dueDate(), at("2024-10-27 02:30:00"));
    // The hour the clocks go back happens twice: the second 02:30 stays the second one.
    task->setDueDate(at("2024-10-27 02:30:00") + 3600 + 30);
    // Only the extra 30 s may go. A result rebuilt from the local hour and minute alone could not
    // tell the two 02:30 apart and might fall back an hour.
    EXPECT_EQ(task->dueDate(), at("2024-10-27 02:30:00") + 3600);
}

TEST_F(KTTaskDueDatesTest, SwitchingAllDayAdjustsOffsetsAndTheTimeOfDay) {
    auto task = ZKTreeItem::create<KTTask>();
    task->setDueDate(at("2024-05-09 15:45:00"));
    task->setRemindMeDate(3600);
    task->setMoveToUrgentTimeinterval(7200);
    // An hour and two hours are not whole days, so both offsets fall back to 0 when the task
    // becomes all-day.
    task->setAllDayTask(true);
    EXPECT_EQ(task->remindMeDate(), 0);
    EXPECT_EQ(task->moveToUrgentTimeinterval(), 0);

    // Exactly one day is valid in both modes and survives switching off and on again.
    task->setRemindMeDate(86400);
    task->setAllDayTask(false);
    task->setAllDayTask(true);
    EXPECT_EQ(task->remindMeDate(), 86400);
    // 90000 is a day and an hour; the setter itself rejects it while the task is all-day, without
    // waiting for a switch.
    task->setRemindMeDate(90000);
    EXPECT_EQ(task->remindMeDate(), 0) << "an all-day reminder is whole days";
    // -1 is no number of days either, but it stands for no reminder and must be kept.
    task->setRemindMeDate(-1);
    EXPECT_EQ(task->remindMeDate(), -1);

    // Leaving all-day keeps the due day and takes the time of day from the clock, again without
    // seconds: 08:17:33 becomes 08:17:00.
    setNow("2024-05-06 08:17:33");
    task->setAllDayTask(false);
    EXPECT_EQ(local(task->dueDate()), "2024-05-09 08:17:00");

    // A task without a due date keeps none.
    auto undated = ZKTreeItem::create<KTTask>();
    // None of the three calls may turn the 0 of a missing due date into a real moment.
    undated->setAllDayTask(true);
    undated->resetDueDateToAllDayFormat();
    undated->setAllDayTask(false);
    EXPECT_EQ(undated->dueDate(), 0);
}

TEST_F(KTTaskDueDatesTest, ResettingToAllDayFormatKeepsTheDayAndWholeDayReminders) {
    auto task = ZKTreeItem::create<KTTask>();
    task->setDueDate(at("2024-05-09 15:45:00"));
    task->setRemindMeDate(3600);
    task->resetDueDateToAllDayFormat(); // not all-day: nothing
    EXPECT_EQ(local(task->dueDate()), "2024-05-09 15:45:00");
    task->setAllDayTask(true);
    task->resetDueDateToAllDayFormat();
    EXPECT_EQ(local(task->dueDate()), "2024-05-09 00:00:00");
    EXPECT_EQ(task->remindMeDate(), 0);
}

// Switched on the day before a clock change, an all-day task stepped 2 x 86400 s and landed on the
// wrong day (Berlin, 2024-10-26: 2024-10-27 23:01 in place of 2024-10-28 00:01).
TEST_F(KTTaskDueDatesTest, AnAllDayDueDateIsTwoCalendarDaysAheadAcrossClockChanges) {
    // The two days depend on these settings: with the move-to-urgent default disabled the due date
    // is only one day ahead.
    useShippedSettings();
    const std::vector<AllDayCase> cases = {
        {"Europe/Berlin", "2024-10-26 15:00:00", "2024-10-28 00:01:00"},
        {"Europe/Berlin", "2024-03-30 15:00:00", "2024-04-01 00:01:00"},
        {"America/New_York", "2024-11-02 15:00:00", "2024-11-04 00:01:00"},
        {"America/New_York", "2024-03-09 15:00:00", "2024-03-11 00:01:00"},
        // Lord Howe moves its clocks by half an hour.
        {"Australia/Lord_Howe", "2024-04-06 15:00:00", "2024-04-08 00:01:00"},
        {"Australia/Lord_Howe", "2024-10-05 15:00:00", "2024-10-07 00:01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now);
        auto task = allDayTaskSwitchedOn(c);
        EXPECT_EQ(local(task->dueDate()), c.due);
        // The offset stays a plain 86400 s even where the days in between are longer or shorter.
        EXPECT_EQ(task->moveToUrgentTimeinterval(), 86400);
    }
}

TEST_F(KTTaskDueDatesTest, SwitchingTheDueDateOnAndOff) {
    useShippedSettings();
    auto task = ZKTreeItem::create<KTTask>();
    task->setDefaultValuesAfterDueDateEnabling();
    // A task that is not all-day keeps the time of day, here noon, two days on.
    EXPECT_EQ(local(task->dueDate()), "2024-05-08 12:00:00");
    EXPECT_EQ(task->moveToUrgentTimeinterval(), 86400);
    EXPECT_EQ(task->remindMeDate(), 0);

    auto allDay = ZKTreeItem::create<KTTask>();
    allDay->setAllDayTask(true);
    // With the default disabled the due date is one day ahead, and the offset set on the next line
    // is overwritten with -1.
    settings->disableMoveToUrgentTimeInterval();
    allDay->setMoveToUrgentTimeinterval(86400);
    allDay->setDefaultValuesAfterDueDateEnabling();
    EXPECT_EQ(local(allDay->dueDate()), "2024-05-07 00:01:00");
    EXPECT_EQ(allDay->moveToUrgentTimeinterval(), -1);

    // Switching the due date off resets repeat type 2 to 0 but leaves type 5 as it is.
    for (int type : {2, 5}) {
        SCOPED_TRACE(type);
        task->setRepeatType(type);
        task->setRemindMeDate(600);
        task->setMoveToUrgentTimeinterval(600);
        task->disableDueDate();
        EXPECT_EQ(task->dueDate(), 0);
        // The offsets become -1 and not 0, because 0 would still mean a reminder or a move at the
        // due moment.
        EXPECT_EQ(task->remindMeDate(), -1);
        EXPECT_EQ(task->moveToUrgentTimeinterval(), -1);
        EXPECT_EQ(task->repeatType(), type == 5 ? 5 : 0);
    }
}

TEST_F(KTTaskDueDatesTest, TheEditorsDueDateMakesATaskUrgentOnceItsMomentHasCome) {
    // With an offset of one day, a task due in 2 hours should have moved 22 hours ago and turns
    // urgent at once, while one due in 3 days has 2 days left. The inbox, completion or a trigger
    // task each hold the move back although its moment has passed.
    struct Case {
        const char* name;
        double dueIn;
        bool inbox, done;
        std::optional<std::string> trigger;
        bool urgent;
    };
    const Case cases[] = {
        {"two hours ahead", 2 * 3600, false, false, std::nullopt, true},
        {"three days ahead", 3 * 86400, false, false, std::nullopt, false},
        {"in the inbox", 2 * 3600, true, false, std::nullopt, false},
        {"done", 2 * 3600, false, true, std::nullopt, false},
        {"waiting for a trigger task", 2 * 3600, false, false, "other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = observedTask();
        task->setIsInbox(c.inbox);
        task->setCompletionState(c.done ? 3 : 0);
        task->setMoveToUrgentTimeinterval(86400);
        task->setMoveToUrgentOnCompletionTaskID(c.trigger);
        int calls = 0;
        // The block must run exactly once in every row, whether or not the task turns urgent.
        task->setDueDateWithCompletionBlock(ZKDate::date() + c.dueIn, [&] { ++calls; });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(task->isUrgent(), c.urgent);
        // The expected value passes through the same cut to whole minutes as the stored one.
        EXPECT_EQ(task->dueDate(), KTTask::removeSecondsFromInterval(ZKDate::date() + c.dueIn));
    }
}

TEST_F(KTTaskDueDatesTest, TheEditorsAllDaySwitchMakesATaskDueTodayUrgent) {
    // The switch moves the due date to midnight. Today's 18:30 becomes 00:00, already past, so the
    // task turns urgent; tomorrow's does not, even though an offset of a day was set before the
    // switch.
    for (const char* due : {"2024-05-06 18:30:00", "2024-05-07 18:30:00"}) {
        SCOPED_TRACE(due);
        auto task = observedTask();
        task->setDueDate(at(due));
        task->setMoveToUrgentTimeinterval(86400);
        int calls = 0;
        task->setAllDayTaskWithCompletionBlock(true, [&] { ++calls; });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(task->isUrgent(), std::string(due).starts_with("2024-05-06"));
        EXPECT_EQ(local(task->dueDate()), std::string(due).substr(0, 10) + " 00:00:00");
    }
}

TEST_F(KTTaskDueDatesTest, MoveToUrgentOffsets) {
    auto task = observedTask();
    // The due date is an hour ahead. An offset of 600 s puts the move 50 minutes in the future,
    // while 7200 s puts it an hour in the past, so the second call makes the task urgent.
    task->setDueDate(ZKDate::date() + 3600);
    bool answer = false;
    task->setMoveToUrgentTimeintervalWithCompletionBlock(600, [&](bool ok) { answer = ok; });
    EXPECT_TRUE(answer);
    EXPECT_FALSE(task->isUrgent());
    task->setMoveToUrgentTimeintervalWithCompletionBlock(7200, [&](bool ok) { answer = ok; });
    EXPECT_TRUE(task->isUrgent());
    EXPECT_EQ(task->moveToUrgentTimeinterval(), 7200);

    EXPECT_TRUE(task->isMoveToUrgentTimeIntervalEnabled());
    // Waiting for another task takes the place of the time rule, so the rule reports itself as
    // off.
    task->setMoveToUrgentOnCompletionTaskID("other");
    EXPECT_FALSE(task->isMoveToUrgentTimeIntervalEnabled());
    EXPECT_EQ(local(task->minDueDate()), "2010-01-01 00:00:00");
    EXPECT_EQ(task->maxMoveToUrgentTimeInterval(), 0);

    int completions = 0, cancels = 0;
    // The completion block runs right away, without a cancel.
    task->showMoveToUrgentAlertWithCompletionBlockCancelBlock([&] { ++completions; }, [&] { ++cancels; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(cancels, 0);
}

// An offset of 7200 s before 15:45 gives 13:45. The answer -1 means that no move is due by time,
// which is different from offset 0, where the moment is the due date itself.
TEST_F(KTTaskDueDatesTest, MoveToUrgentMomentIsTheDueDateLessTheOffsetWhileTheRuleCanApply) {
    const double due = at("2024-05-09 15:45:00");
    const struct {
        const char* name;
        std::function<void(KTTask&)> change;
        double moment;
    } rows[] = {
        {"due with an offset", [](KTTask&) {}, due - 7200},
        {"offset 0", [](KTTask& t) { t.setMoveToUrgentTimeinterval(0); }, due},
        {"no due date", [](KTTask& t) { t.setDueDate(0); }, -1},
        {"a due date below 10 s", [](KTTask& t) { t.setDueDate(5); }, -1},
        {"done", [](KTTask& t) { t.setCompletionState(3); }, -1},
        {"urgent", [](KTTask& t) { t.setIsUrgent(true); }, -1},
        {"rule off", [](KTTask& t) { t.disableMoveToUrgentTimeInterval(); }, -1},
        {"waiting for another task", [](KTTask& t) { t.setMoveToUrgentOnCompletionTaskID("other"); }, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto task = ZKTreeItem::create<KTTask>();
        task->setDueDate(due);
        task->setMoveToUrgentTimeinterval(7200);
        // The change comes after the common setup, so each row alters a single condition and the
        // setup cannot overwrite it.
        row.change(*task);
        EXPECT_EQ(task->moveToUrgentTimeStamp(), row.moment);
    }
}

TEST_F(KTTaskDueDatesTest, ReminderMoments) {
    auto task = ZKTreeItem::create<KTTask>();
    // Without a due date there is no reminder moment, which is reported as 0.
    EXPECT_EQ(task->notificationTimeStampWithDefaultRemindTime(36000), 0);
    task->setDueDate(at("2024-05-09 15:45:00"));
    // A timed task ignores the default remind time: 15:45 less 900 s is 15:30.
    task->setRemindMeDate(900);
    EXPECT_EQ(local(task->notificationTimeStampWithDefaultRemindTime(36000)), "2024-05-09 15:30:00");
    task->setAllDayTask(true);
    task->resetDueDateToAllDayFormat();
    // An all-day reminder goes back whole days from the due day and takes its time of day from the
    // default: one day before May 9, with 36000 s being 10:00, less a minute in the expected
    // result.
    task->setRemindMeDate(86400);
    EXPECT_EQ(local(task->notificationTimeStampWithDefaultRemindTime(36000)), "2024-05-08 09:59:00");
    // The text names the due day, May 9, with the reminder's time of day, although the reminder
    // itself falls on May 8.
    EXPECT_EQ(task->notificationDescriptionWithDefaultRemindTime(36000), "Due May 09 09:59");
    task->setRemindMeDate(-1);
    EXPECT_EQ(task->notificationTimeStampWithDefaultRemindTime(36000), 0);
}

TEST_F(KTTaskDueDatesTest, TheCreationApproachHidesATaskThroughTheMinuteItIsShown) {
    auto task = ZKTreeItem::create<KTTask>();
    task->setCreationApproach(1);
    task->setCreationInterval(1);
    task->setCreationIntervalUnits(3);
    task->setDueDate(at("2024-05-16 09:30:00")); // ten days ahead; shown one week before
    // The creation time is worked out from the approach, the interval, its units and the due date,
    // so all four are set first.
    task->updateCreationTime();
    EXPECT_EQ(local(task->creationTime()), "2024-05-09 09:30:00");
    struct Case {
        const char* now;
        bool hidden;
    };
    // The comparison works on whole minutes: the task stays hidden through 09:30:59 and appears at
    // 09:31:00.
    const Case cases[] = {{"2024-05-06 12:00:00", true},
                          {"2024-05-09 09:29:59", true},
                          {"2024-05-09 09:30:59", true},
                          {"2024-05-09 09:31:00", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        setNow(c.now);
        EXPECT_EQ(task->stillHiddenBeforeDueDate(), c.hidden);
    }
    setNow("2024-05-06 12:00:00");
    task->setCreationIntervalUnits(9); // no shift: hidden until the due minute has passed
    EXPECT_TRUE(task->stillHiddenBeforeDueDate());
    EXPECT_FALSE(task->stillHiddenBeforeDueDate(0));
    // This flag overrides the approach, even though the moment of showing still lies ahead.
    task->setIgnoreCreationApproach(true);
    EXPECT_FALSE(task->stillHiddenBeforeDueDate());

    auto visible = ZKTreeItem::create<KTTask>();
    visible->setDueDate(at("2024-05-16 09:30:00"));
    visible->updateCreationTime();
    // Without a creation approach the creation time is simply now, whatever the due date.
    EXPECT_EQ(visible->creationTime(), ZKDate::date());
    EXPECT_FALSE(visible->stillHiddenBeforeDueDate());
}

// A stored lead of 2^30 months or 2^31-1 years is beyond the calendar: ICU wrapped the subtraction to
// a moment millions of years after the due date, and the task stayed hidden (matching no filter)
// for ever.
TEST_F(KTTaskDueDatesTest, ALeadBeyondTheCalendarHidesATaskNoLongerThanItsDueDate) {
    for (auto [count, units] : {std::pair{std::uint64_t(1) << 30, 4}, std::pair{std::uint64_t(INT_MAX), 5}}) {
        SCOPED_TRACE(units);
        setNow("2024-05-06 12:00:00");
        auto task = ZKTreeItem::create<KTTask>();
        task->setCreationApproach(1);
        task->setCreationInterval(count);
        task->setCreationIntervalUnits(units);
        task->setDueDate(at("2024-05-07 09:00:00"));
        task->updateCreationTime();
        // Only the upper bound is fixed: an impossible lead may be shortened or dropped, but must
        // not put the showing after the due date.
        EXPECT_LE(task->creationTime(), task->dueDate());
        // One minute past the due date, because a creation time equal to it would still hide the
        // task through 09:00:59.
        setNow("2024-05-07 09:01:00");
        EXPECT_FALSE(task->stillHiddenBeforeDueDate());
    }
}

// Where the clocks go forward at midnight the day begins at 01:00; stepping calendar days from that
// start kept the hour, so an all-day task switched on that day was due at 01:01, not 00:01.
TEST_F(KTTaskDueDatesTest, AnAllDayDueDateIsAtOneMinutePastMidnightWhereTheDayBeganAtOne) {
    useShippedSettings();
    // The start of the day has to be found for the target day, not carried over from the current
    // one. Santiago's September 8 begins at 01:00 but September 10 at 00:00, so the task is due at
    // 00:01; in the last case the target day is the late one, which gives 01:01.
    const std::vector<AllDayCase> cases = {
        {"America/Santiago", "2024-09-08 15:00:00", "2024-09-10 00:01:00"},
        {"America/Havana", "2024-03-10 15:00:00", "2024-03-12 00:01:00"},
        // The day ahead has no midnight: its first minute is 01:00.
        {"America/Santiago", "2024-09-06 15:00:00", "2024-09-08 01:01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now);
        EXPECT_EQ(local(allDayTaskSwitchedOn(c)->dueDate()), c.due);
    }
}

} // namespace
