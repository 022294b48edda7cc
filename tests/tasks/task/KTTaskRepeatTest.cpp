/*
 * Checks how a repeating task picks its next due date and when it stops repeating. Tables of fixed
 * dates pin single rules, then random rounds compare calculateNextDueDate with slow reference
 * searches that walk the calendar one step at a time. Each test builds a task from a repeat type,
 * interval, unit and weekday mask, gives it a due date or none, and reads the answer against a
 * fixed current time. That time, the zone and the first weekday are shared state, so they have to
 * be set before dates are built or the answer is asked for.
 */
#include "model/ZKTreeItemDictionary.h"
#include "tests/support/SeededRandom.h"
#include "tests/tasks/task/TaskTest.h"
#include "util/ZKDate.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

class KTTaskRepeatTest : public TaskTest {
  protected:
    // The task comes back without a due date, so a caller that needs one sets it afterwards. With
    // mask 0 a weekday rule falls back to the weekday of the due date.
    static std::shared_ptr<KTTask> repeating(int type, std::uint64_t interval, int units,
                                             std::int64_t mask = 0) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setRepeatType(type);
        task->setRepeatInterval(interval);
        task->setRepeatIntervalUnits(units);
        task->setRepeatDaysOfWeek(mask);
        return task;
    }
    std::string next(const KTTask& task) {
        const auto date = task.calculateNextDueDate();
        return date ? local(*date) : "none";
    }
};

// The order matters: the values go into the task as plain ints, referenceSteps casts them to
// CalendarUnit, and the random test uses them to index its table of step lengths.
enum Units { Minute = 0, Hour, Day, Week, Month, Year };

TEST_F(KTTaskRepeatTest, NextDueDates) {
    struct Case {
        const char* name;
        const char* now;
        const char* due; // "" for none
        int type;
        std::uint64_t interval;
        int units;
        // Bit 0 is Sunday and bit 6 Saturday. 10 is binary 1010, so bits 1 and 3: Monday and
        // Wednesday.
        std::int64_t mask;
        const char* expected;
        // Set only where the first weekday changes the answer. Sunday 12 May closes the week of 6
        // May when weeks start on Monday, so two weeks on gives Monday 20 May. When weeks start on
        // Sunday it opens its own week, and Monday 13 May is still in it.
        const char* expectedWhenWeeksStartOnSunday = nullptr;
    };
    // In a weekly rhythm the weeks count from the due date's week. For the long overdue Tuesdays,
    // the week of 2 January 2023 lies 70 weeks before that of 6 May 2024; 70 is no multiple of 3,
    // so week 72 answers, with Tuesday 21 May. Steps shorter than a day stop on the first later
    // day and then take the due date's time: 10:00 plus 14 hours is midnight on 7 May, which
    // becomes 10:00.
    const Case cases[] = {
        {"Mondays and Wednesdays, done on Monday", "2024-05-06 12:00:00", "2024-05-06 09:00:00", 2, 1, Week,
         10, "2024-05-08 09:00:00"},
        {"due date's weekday, every week", "2024-05-10 12:00:00", "2024-05-10 09:00:00", 2, 1, Week, 0,
         "2024-05-17 09:00:00"},
        {"due date's weekday, every second week", "2024-05-10 12:00:00", "2024-05-10 09:00:00", 2, 2, Week, 0,
         "2024-05-24 09:00:00"},
        {"Mondays and Wednesdays every second week, due on a Sunday", "2024-05-12 12:00:00",
         "2024-05-12 09:00:00", 2, 2, Week, 10, "2024-05-20 09:00:00", "2024-05-13 09:00:00"},
        {"Thursdays long overdue: today's week is one of the rhythm", "2024-05-08 12:00:00",
         "2023-01-05 09:00:00", 2, 2, Week, 16, "2024-05-09 09:00:00"},
        {"Tuesdays long overdue: the rhythm's week after today's", "2024-05-08 12:00:00",
         "2023-01-03 09:00:00", 2, 3, Week, 4, "2024-05-21 09:00:00"},
        {"weekdays without a due date: a day, no time", "2024-05-06 12:00:00", "", 2, 1, Week, 8,
         "2024-05-08 00:00:00"},
        {"daily, ten days overdue: today, its hour passed", "2024-05-06 12:00:00", "2024-04-26 09:00:00", 1,
         1, Day, 0, "2024-05-06 09:00:00"},
        {"hourly: the first step on a later day", "2024-05-06 12:00:00", "2024-05-06 10:00:00", 1, 1, Hour, 0,
         "2024-05-07 10:00:00"},
        {"minutely, ten years overdue", "2024-05-06 12:00:00", "2014-05-06 09:00:00", 1, 1, Minute, 0,
         "2024-05-06 09:00:00"},
        {"every 7 hours from yesterday", "2024-05-06 12:00:00", "2024-05-05 20:00:00", 1, 7, Hour, 0,
         "2024-05-06 20:00:00"},
        {"after completion, due at 09:00", "2024-05-06 15:00:00", "2024-05-06 09:00:00", 5, 2, Day, 0,
         "2024-05-08 09:00:00"},
        {"after completion without a due date", "2024-05-06 15:00:00", "", 5, 2, Day, 0,
         "2024-05-08 15:00:00"},
        {"weekly across both spring changes", "2024-04-02 12:00:00", "2024-03-05 09:00:00", 1, 1, Week, 0,
         "2024-04-02 09:00:00"},
        {"Tuesdays across both spring changes", "2024-04-02 12:00:00", "2024-03-05 09:00:00", 2, 1, Week, 4,
         "2024-04-02 09:00:00"},
        {"daily at 02:30 across both spring changes", "2024-04-02 12:00:00", "2024-03-05 02:30:00", 1, 1, Day,
         0, "2024-04-02 02:30:00"},
        {"monthly across a change", "2024-03-20 12:00:00", "2024-03-15 09:00:00", 1, 1, Month, 0,
         "2024-04-15 09:00:00"},
        {"31 January plus one month", "2024-01-31 12:00:00", "2024-01-31 09:00:00", 1, 1, Month, 0,
         "2024-02-29 09:00:00"},
        {"31 January, monthly, overdue: the clamped day carries", "2024-04-10 12:00:00",
         "2024-01-31 09:00:00", 1, 1, Month, 0, "2024-04-29 09:00:00"},
        {"29 February plus one year", "2024-03-01 12:00:00", "2024-02-29 09:00:00", 1, 1, Year, 0,
         "2025-02-28 09:00:00"},
        {"any other type counts from the due date", "2024-05-06 12:00:00", "2024-05-06 09:00:00", 7, 3, Day,
         0, "2024-05-09 09:00:00"},
    };
    // The two zones go over to summer time on different days, 10 March in New York and 31 March in
    // Berlin in 2024. The cases from 5 March to 2 April span both, so the same expected local time
    // has to hold in each zone.
    for (const char* zone : {"Europe/Berlin", "America/New_York"})
        for (int firstWeekday : {1, 2})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(zone) + ", weeks from " +
                             (firstWeekday == 1 ? "Sunday: " : "Monday: ") + c.name);
                pin(zone, firstWeekday);
                setNow(c.now);
                auto task = repeating(c.type, c.interval, c.units, c.mask);
                if (*c.due) task->setDueDate(at(c.due));
                const char* expected = firstWeekday == 1 && c.expectedWhenWeeksStartOnSunday
                                           ? c.expectedWhenWeeksStartOnSunday
                                           : c.expected;
                EXPECT_EQ(next(*task), expected);
            }
}

TEST_F(KTTaskRepeatTest, AnEndDateEqualToTheNextDueDateStillAllowsIt) {
    // Daily from 6 May 09:00 makes the next date 7 May 09:00. An end date at that very second
    // still allows it, one second earlier does not. Passing true gets an answer before the task is
    // completed; passing false requires completion.
    auto task = repeating(1, 1, Day);
    task->setDueDate(at("2024-05-06 09:00:00"));
    EXPECT_FALSE(task->shouldHaveNextRepeatTask(false)) << "not done yet";
    EXPECT_TRUE(task->shouldHaveNextRepeatTask(true));
    task->setCompletionState(3);
    task->setEndRepeatDate(at("2024-05-07 09:00:00"));
    EXPECT_TRUE(task->shouldHaveNextRepeatTask(false));
    task->setEndRepeatDate(at("2024-05-07 08:59:59"));
    EXPECT_FALSE(task->shouldHaveNextRepeatTask(false));
    // Without a repeat type there is no next task, even with no end date and with true passed.
    task->setRepeatType(0);
    task->setEndRepeatDate(0);
    EXPECT_FALSE(task->shouldHaveNextRepeatTask(true));
}

TEST_F(KTTaskRepeatTest, StoppingARepeatSetsItsEndDate) {
    // The end date depends on the type: a rule counted from the due date ends at the due date,
    // type 5 ends at the current time and replaces the earlier end date, and a task that doesn't
    // repeat keeps 0.
    auto task = repeating(1, 1, Day);
    task->setDueDate(at("2024-05-09 09:00:00"));
    task->stopRepeating();
    EXPECT_EQ(local(task->endRepeatDate()), "2024-05-09 09:00:00");
    task->setRepeatType(5);
    task->stopRepeating();
    EXPECT_EQ(task->endRepeatDate(), ZKDate::date());
    auto plain = repeating(0, 1, Day);
    plain->stopRepeating();
    EXPECT_EQ(plain->endRepeatDate(), 0);
}

TEST_F(KTTaskRepeatTest, RulesWithoutAUsableStepHaveNoNextOccurrence) {
    struct Case {
        const char* name;
        int type;
        std::uint64_t interval;
        int units;
        std::int64_t mask;
    };
    // Each rule fails for its own reason. Mask 0x80 is bit 7, past the seven weekdays. A step of 0
    // weeks would stay in a week whose only masked day, Monday, is already the due date. 2^40
    // doesn't fit a 32-bit step, and 2^31 is one more than INT_MAX.
    const Case cases[] = {
        {"step 0", 1, 0, Day, 0},
        {"unit 9", 1, 1, 9, 0},
        {"unit -1", 1, 1, -1, 0},
        {"weekday mask 0x80", 2, 1, Week, 0x80},
        {"weekdays every 0 weeks, every masked day past", 2, 0, Week, 2},
        {"step 2^40", 1, std::uint64_t(1) << 40, Day, 0},
        {"weeks 2^40", 2, std::uint64_t(1) << 40, Week, 2},
        {"after completion, step 0", 5, 0, Day, 0},
        {"after completion, unit 6", 5, 1, 6, 0},
        {"after completion, step 2^31", 5, std::uint64_t(1) << 31, Minute, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = repeating(c.type, c.interval, c.units, c.mask);
        task->setDueDate(at("2024-05-06 09:00:00")); // a Monday, today
        task->setCompletionState(3);
        EXPECT_EQ(task->calculateNextDueDate(), std::nullopt);
        EXPECT_FALSE(task->shouldHaveNextRepeatTask(true));
    }
    // Steps that fit ICU's 32 bits but land beyond its range gave a next due date millions of years
    // ahead, where ICU wraps or clamps, instead of none.
    for (auto [count, units] :
         {std::pair{std::uint64_t(1) << 30, int(Month)}, std::pair{std::uint64_t(INT_MAX), int(Year)},
          std::pair{std::uint64_t(INT_MAX), int(Day)}, std::pair{std::uint64_t(1) << 30, int(Week)},
          std::pair{std::uint64_t(INT_MAX), int(Week)}}) {
        SCOPED_TRACE(std::to_string(count) + " units " + std::to_string(units));
        // 2^30 weeks fits an int, but it is about 7.5 billion days, more than 32 bits can count.
        // Type 1 steps from the due date and type 5 from the current time, so both ways are tried.
        auto task = repeating(1, count, units);
        task->setDueDate(at("2024-05-06 09:00:00"));
        EXPECT_EQ(next(*task), "none");
        auto afterCompletion = repeating(5, count, units);
        EXPECT_EQ(next(*afterCompletion), "none");
    }
    // Mondays every 2^30 weeks, due today: the next rhythm week is beyond the calendar.
    auto mondays = repeating(2, std::uint64_t(1) << 30, Week, 2);
    mondays->setDueDate(at("2024-05-06 09:00:00"));
    EXPECT_EQ(next(*mondays), "none");
    // A weekday rule ignores the unit, which only steps the other rules.
    EXPECT_EQ(next(*repeating(2, 1, 9, 4)), "2024-05-07 00:00:00");
}

// Stored 32-bit fields wrapped round: a repeat unit of 2^32+2 read as days and a creation approach of
// 2^32+1 as "show before the due date", turning a rule with no next occurrence into a daily one.
TEST_F(KTTaskRepeatTest, StoredNumbersBeyondAFieldsRangeReadAsMissing) {
    auto task = ZKTreeItem::create<KTTask>();
    // -4294967294 is -2^32 + 2, which cut to 32 bits would read as 2; the expected 3 is the
    // default. Likewise repeatType 2^32 + 1 would become 1, yet has to read as 0.
    const Value::Dictionary stored{{"className", "KTTask"},
                                   {"id", "t"},
                                   {"repeatType", Value(4294967297LL)},
                                   {"repeatIntervalUnits", Value(4294967298LL)},
                                   {"creationApproach", Value(4294967297LL)},
                                   {"creationIntervalUnits", Value(-4294967294LL)},
                                   {"dueDate", Value(at("2024-05-06 09:00:00"))}};
    ZKTreeItemDictionary::configureWithDictionary(*task, Value(stored));
    EXPECT_EQ(task->repeatType(), 0);
    EXPECT_EQ(task->repeatIntervalUnits(), 2); // the default
    EXPECT_EQ(task->creationApproach(), 0);
    EXPECT_EQ(task->creationIntervalUnits(), 3);
    EXPECT_FALSE(task->shouldHaveNextRepeatTask(true));
}

TEST_F(KTTaskRepeatTest, SearchesFromTheCalendarsEdgesReturn) {
    // Whether an answer exists out there is the calendar's business; the searches must come back.
    for (double due : {-1.0e15, -6.0e13, 6.0e13, 1.0e15, 1.0e300})
        for (int units : {Minute, Day, Month, Year}) {
            // The answers are dropped on purpose, as a search that never ends would hang here. At
            // 1.0e300 adding a day to a double leaves it unchanged, so a loop that merely steps
            // forward would make no progress.
            auto task = repeating(1, 1, units);
            task->setDueDate(due);
            (void)task->calculateNextDueDate();
            auto weekdays = repeating(2, 1, Week, 0x7f);
            weekdays->setDueDate(due);
            (void)weekdays->calculateNextDueDate();
        }
}

// ---- The bounded searches against plain step-by-step searches ----------------------------------

// Days compared by their calendar fields, independently of the searches' own day starts.
int dayCompare(const Calendar& calendar, double a, double b) {
    const DateComponents x = calendar.components(a), y = calendar.components(b);
    if (x.year != y.year) return x.year < y.year ? -1 : 1;
    if (x.month != y.month) return x.month < y.month ? -1 : 1;
    if (x.day != y.day) return x.day < y.day ? -1 : 1;
    return 0;
}

// Goes through the seven days of each rhythm week and returns the first masked day that is not
// before start, not the day of base and not before today. It ends only if the mask has a weekday
// bit and weeks is at least 1.
double referenceWeekdays(std::int64_t mask, double start, double base, int weeks) {
    const auto calendar = Calendar::current();
    const double now = ZKDate::date();
    // Weekdays count from 1 for Sunday, hence the minus 1: a Friday is 6, which gives bit 5, mask
    // 32.
    if (mask == 0) mask = std::int64_t(1) << (calendar->components(start).weekday - 1);
    for (;;) {
        const double week = calendar->startOfWeek(start);
        for (int i = 0; i < 7; ++i) {
            const double day = calendar->adding(CalendarUnit::Day, i, week);
            if ((mask >> (calendar->components(day).weekday - 1)) & 1 &&
                dayCompare(*calendar, day, start) >= 0 && dayCompare(*calendar, day, base) != 0 &&
                dayCompare(*calendar, day, now) >= 0)
                return day;
        }
        // From the second round on, start is the first day of a week, so days that were too early
        // in the first week count again.
        start = calendar->adding(CalendarUnit::Week, weeks, week);
    }
}

// Steps at least once and goes on until the day is after that of base and not before today. Each
// step starts from the last result, so a clamped day carries on: 31 January, 29 February, 29
// March. The interval must be at least 1.
double referenceSteps(const KTTask& task, double base) {
    const auto calendar = Calendar::current();
    const double now = ZKDate::date();
    double date = base;
    while (dayCompare(*calendar, date, base) <= 0 || dayCompare(*calendar, date, now) < 0)
        date = calendar->adding(CalendarUnit(task.repeatIntervalUnits()), int(task.repeatInterval()), date);
    return date;
}

// Knows weekday rules and rules that step from the due date, but not type 5, which the random
// rounds don't draw. Without a due date the search starts at the current time.
double referenceNextDueDate(const KTTask& task) {
    const double base = task.dueDate() > 0 ? task.dueDate() : ZKDate::date();
    const double next = task.repeatType() == 2 ? referenceWeekdays(task.repeatDaysOfWeek(), base, base,
                                                                   int(task.repeatInterval()))
                                               : referenceSteps(task, base);
    return KTTask::preserveTimeComponentFromDueDateOnDate(next, task.dueDate());
}

TEST_F(KTTaskRepeatTest, BoundedSearchesAnswerWhatSteppingAnswers) {
    SeededRandom random("BoundedRepeatSearches");
    // Seconds per unit in the order of Units, with months and years at their longest. They only
    // limit how far back a due date may lie; the dates themselves come from the calendar.
    const double nominal[] = {60, 3600, 86400, 7 * 86400, 31 * 86400, 366 * 86400};
    const double twoYears = 2 * 365 * 86400.0;
    for (int round = 0; round < 2000; ++round) {
        const char* zone = random.chance(50) ? "Europe/Berlin" : "America/New_York";
        const int firstWeekday = random.chance(50) ? 1 : 2;
        pin(zone, firstWeekday);
        // Now: any second of 2023-2025.
        const double now = at("2023-01-01 00:00:00") + double(random.below(3 * 365 * 86400));
        Clock::setFixedNow(now);

        const bool weekdays = random.chance(35);
        const int units = weekdays ? Week : int(random.below(6));
        // Starts at 1 because a step of 0 would keep the reference searches from ending.
        const std::uint64_t interval = 1 + random.below(units <= Hour ? 3000 : 5);
        auto task =
            repeating(weekdays ? 2 : 1, interval, units, weekdays ? std::int64_t(random.below(128)) : 0);
        // Up to two years overdue (fewer for short steps, so that stepping stays quick), or a little ahead.
        const double reach = std::min(twoYears, 150 * nominal[units] * double(interval));
        if (!random.chance(10)) task->setDueDate(now - double(random.below(std::size_t(reach))) + 3 * 86400);

        SCOPED_TRACE(std::string(zone) + " first weekday " + std::to_string(firstWeekday) + " now " +
                     local(now) + " due " + local(task->dueDate()) + " type " +
                     std::to_string(task->repeatType()) + " interval " + std::to_string(interval) +
                     " units " + std::to_string(units) + " mask " + std::to_string(task->repeatDaysOfWeek()));
        const auto bounded = task->calculateNextDueDate();
        // Every rule drawn here has a next date, so an empty answer is a failure and must stop the
        // test before the value is read.
        ASSERT_TRUE(bounded);
        ASSERT_EQ(local(*bounded), local(referenceNextDueDate(*task)));
    }
}

} // namespace
