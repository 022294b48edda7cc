#include "util/CalendarHelpers.h"

#include "tests/support/PinnedCalendarTest.h"
#include "util/ZKDate.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace CalendarHelpers;

namespace {

class CalendarHelpersTest : public PinnedCalendarTest {};

TEST_F(CalendarHelpersTest, DateReadsTheFixedClock) {
    Clock::setFixedNow(1700000000.25);
    EXPECT_EQ(ZKDate::date(), 1700000000.25);
}

TEST_F(CalendarHelpersTest, DayBoundsFollowTheWallClockOnDaylightSavingDays) {
    struct Case {
        const char* zone;
        const char* time;
        const char* midnight;
        const char* endOfDay;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2024-03-31 18:00:00", "2024-03-31 00:00:00", "2024-03-31 23:59:58"}, // 23 hours
        {"Europe/Berlin", "2024-10-27 01:30:00", "2024-10-27 00:00:00", "2024-10-27 23:59:58"}, // 25 hours
        {"America/New_York", "2024-11-03 23:59:59", "2024-11-03 00:00:00", "2024-11-03 23:59:58"},
        {"Asia/Tokyo", "2024-01-01 00:00:00", "2024-01-01 00:00:00", "2024-01-01 23:59:58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.time);
        pin(c.zone, 1);
        EXPECT_EQ(local(dateWithNoTime(at(c.time))), c.midnight);
        EXPECT_EQ(local(endOfDayForDate(at(c.time))), c.endOfDay);
    }
    setNow("2024-05-06 12:34:56");
    EXPECT_EQ(local(dateWithNoTime(std::nullopt)), "2024-05-06 00:00:00");
    // No date has no midnight (once some absurd finite date).
    for (double none : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_TRUE(std::isnan(dateWithNoTime(none))) << none;
}

TEST_F(CalendarHelpersTest, WeeksStartOnTheUsersFirstWeekday) {
    struct Case {
        int firstWeekday;
        const char* date;
        const char* firstDay;
        const char* nextFirstDay;
    };
    const Case cases[] = {
        // A Monday week: Sunday is its last day, so the next first day is eight days later.
        {2, "2024-03-31 18:00:00", "2024-03-25 00:00:00", "2024-04-08 00:00:00"},
        {2, "2024-03-25 09:00:00", "2024-03-25 00:00:00", "2024-04-01 00:00:00"},
        {1, "2024-03-31 18:00:00", "2024-03-31 00:00:00", "2024-04-07 00:00:00"},
        {1, "2024-03-30 23:30:00", "2024-03-24 00:00:00", "2024-04-07 00:00:00"},
    };
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " first weekday " + std::to_string(c.firstWeekday) + " " +
                         c.date);
            pin(zone, c.firstWeekday);
            EXPECT_EQ(local(firstDayOfWeekForDate(at(c.date))), c.firstDay);
            EXPECT_EQ(local(firstDayOfNextWeekForDate(at(c.date))), c.nextFirstDay);
        }
    }
}

TEST_F(CalendarHelpersTest, CurrentAndPreviousPeriodsAcrossADaylightSavingChange) {
    pin("Europe/Berlin", 2);
    setNow("2024-04-02 14:30:00");
    EXPECT_EQ(local(firstDayOfCurrentWeek()), "2024-04-01 00:00:00");
    EXPECT_EQ(local(firstDayOfPreviousWeek()), "2024-03-25 00:00:00");
    EXPECT_EQ(local(firstDayOfCurrentMonth()), "2024-04-01 00:00:00");
    EXPECT_EQ(local(firstDayOfPreviousMonth()), "2024-03-01 00:00:00");
    EXPECT_EQ(local(firstDayOfCurrentYear()), "2024-01-01 00:00:00");
    EXPECT_EQ(local(firstDayOfMonthForDate(at("2024-12-31 23:00:00"))), "2024-12-01 00:00:00");
    EXPECT_EQ(local(firstDayOfNextMonthForDate(at("2024-12-31 23:00:00"))), "2025-01-01 00:00:00");
}

TEST_F(CalendarHelpersTest, MonthLengthsAndLastDays) {
    pin("America/New_York", 1);
    EXPECT_EQ(numberOfDaysInMonthCount(at("2024-02-10 12:00:00")), 29);
    EXPECT_EQ(numberOfDaysInMonthCount(at("2023-02-10 12:00:00")), 28);
    EXPECT_EQ(local(lastDayOfMonth(at("2024-02-01 00:00:00"))), "2024-02-29 00:00:00");
    // Late on the last day still names this month's last day.
    EXPECT_EQ(local(lastDayOfMonth(at("2024-01-31 23:30:00"))), "2024-01-31 00:00:00");
}

TEST_F(CalendarHelpersTest, CountsOfDaysWeeksAndMonthsBetweenDates) {
    pin("Europe/Berlin", 2);
    struct Case {
        const char* start;
        const char* finish;
        long days, weeks, months;
    };
    const Case cases[] = {
        {"2024-03-04 10:00:00", "2024-03-04 11:00:00", 1, 1, 1},
        {"2024-03-04 23:00:00", "2024-03-05 01:00:00", 1, 1, 1}, // less than a day apart
        {"2024-03-04 10:00:00", "2024-03-07 10:00:00", 4, 1, 1},
        {"2024-03-04 10:00:00", "2024-03-02 10:00:00", 0, 1, 1}, // finish two days before
        {"2024-03-04 10:00:00", "2024-03-19 10:00:00", 16, 3, 1},
        {"2024-03-30 10:00:00", "2024-04-02 10:00:00", 4, 2, 2}, // over the change to summer time
        {"2024-01-15 10:00:00", "2024-05-15 10:00:00", 122, 18, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.finish);
        EXPECT_EQ(numberOfDayBetweenStartDateFinishDate(at(c.start), at(c.finish)), c.days);
        EXPECT_EQ(numberOfWeeksBetweenStartDateFinishDate(at(c.start), at(c.finish)), c.weeks);
        EXPECT_EQ(numberOfMonthsBetweenStartDateFinishDate(at(c.start), at(c.finish)), c.months);
    }
}

// The count as a walk from one first day to the next makes it.
long walk(double start, double finish, double (*next)(double)) {
    long count = 1;
    for (double bound = next(start); finish > bound; bound = next(bound))
        ++count;
    return count;
}

// Counting walks from one first day to the next; for long spans the count jumps whole units and must
// land where the walk would.
TEST_F(CalendarHelpersTest, LongSpansCountAsTheWalkDoes) {
    pin("Europe/Berlin", 2);
    const std::pair<const char*, const char*> spans[] = {
        {"2024-01-15 10:00:00", "2034-01-15 10:00:00"},
        {"2024-01-31 10:00:00", "2031-03-04 00:00:00"}, // finish on a Monday and a month's first day
        {"2024-03-30 23:00:00", "2051-10-27 02:30:00"},
    };
    for (const auto& [start, finish] : spans) {
        SCOPED_TRACE(std::string(start) + " .. " + finish);
        EXPECT_EQ(numberOfWeeksBetweenStartDateFinishDate(at(start), at(finish)),
                  walk(at(start), at(finish), &firstDayOfNextWeekForDate));
        EXPECT_EQ(numberOfMonthsBetweenStartDateFinishDate(at(start), at(finish)),
                  walk(at(start), at(finish), &firstDayOfNextMonthForDate));
    }
}

// Midnights, ends of days and first days of NaN or infinity were finite dates (year -5838269,
// year 0): no date in must give no date out.
TEST_F(CalendarHelpersTest, NoDateInGivesNoDateOut) {
    pin("Europe/Berlin", 2);
    const auto cal = Calendar::current();
    const std::vector<std::pair<const char*, std::function<double(double)>>> helpers = {
        {"startOfDay", [&](double t) { return cal->startOfDay(t); }},
        {"startOfWeek", [&](double t) { return cal->startOfWeek(t); }},
        {"startOfMonth", [&](double t) { return cal->startOfMonth(t); }},
        {"startOfYear", [&](double t) { return cal->startOfYear(t); }},
        {"adding", [&](double t) { return cal->adding(CalendarUnit::Month, 1, t); }},
        {"dateWithNoTime", [](double t) { return dateWithNoTime(t); }},
        {"endOfDayForDate", endOfDayForDate},
        {"firstDayOfWeekForDate", firstDayOfWeekForDate},
        {"firstDayOfNextWeekForDate", firstDayOfNextWeekForDate},
        {"firstDayOfMonthForDate", firstDayOfMonthForDate},
        {"firstDayOfNextMonthForDate", firstDayOfNextMonthForDate},
        {"lastDayOfMonth", lastDayOfMonth},
        {"formatingWithTimeZone", [](double t) { return formatingWithTimeZone(t, "CET"); }},
        {"dateByAddingUnitValue", [](double t) { return dateByAddingUnitValue(t, CalendarUnit::Day, 1); }},
    };
    const double now = at("2024-03-04 10:00:00");
    // Finite instants past the calendar's span gave dates around year +-5.8 million, and the
    // components of no date (all zero) a date in year 0.
    for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e300, -1e300,
                             Calendar::kLatestInstant + 1, Calendar::kEarliestInstant - 1}) {
        SCOPED_TRACE(bad);
        for (const auto& [name, helper] : helpers)
            EXPECT_TRUE(std::isnan(helper(bad))) << name << " gave " << helper(bad);
        EXPECT_TRUE(std::isnan(cal->date(cal->components(bad))));
        EXPECT_EQ(cal->format(bad, "yyyy"), "");
        EXPECT_EQ(cal->daysInMonth(bad), 0);
        EXPECT_EQ(numberOfDaysInMonthCount(bad), 0);
        EXPECT_EQ(numberOfDayBetweenStartDateFinishDate(bad, now), 0);
        EXPECT_EQ(numberOfDayBetweenStartDateFinishDate(now, bad), 0);
        EXPECT_EQ(cal->secondsFromGMT(bad), 0);
    }
    for (const double edge : {Calendar::kLatestInstant - 1e7, Calendar::kEarliestInstant + 1e7})
        for (const auto& [name, helper] : helpers)
            EXPECT_FALSE(std::isnan(helper(edge))) << name << " at " << edge;
}

// A finish of 1e15 or infinity hung the week and month counts: near its limit the calendar stops
// adding, so the bound never passed the finish.
TEST_F(CalendarHelpersTest, FarAndNonFiniteFinishesEnd) {
    pin("Europe/Berlin", 2);
    const double start = at("2024-03-04 10:00:00");
    EXPECT_GT(numberOfWeeksBetweenStartDateFinishDate(start, 1e15), 1);
    EXPECT_GT(numberOfMonthsBetweenStartDateFinishDate(start, 1e15), 1);
    for (const double bad : {double(INFINITY), -double(INFINITY), double(NAN)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(numberOfWeeksBetweenStartDateFinishDate(start, bad), 0);
        EXPECT_EQ(numberOfMonthsBetweenStartDateFinishDate(start, bad), 0);
        EXPECT_EQ(numberOfWeeksBetweenStartDateFinishDate(bad, start), 0);
    }
}

// A start far in the past hung the month count (minutes for -1e15): before 1582 the calendar counts
// Julian years, longer than the Gregorian average the jump is estimated by, so every jump passed
// the finish and the count walked month by month.
TEST_F(CalendarHelpersTest, FarPastStartsEnd) {
    pin("Europe/Berlin", 2);
    const double finish = at("2024-03-04 10:00:00");
    const double start = -1e12; // about 29,700 BC
    const long months = numberOfMonthsBetweenStartDateFinishDate(start, finish);
    EXPECT_EQ(months, walk(start, finish, &firstDayOfNextMonthForDate));
    EXPECT_GT(numberOfMonthsBetweenStartDateFinishDate(-1e15, finish), months);
}

TEST_F(CalendarHelpersTest, WholeDaysOnly) {
    struct Case {
        double seconds;
        bool expected;
    };
    const Case cases[] = {{0, true},       {86400, true},  {172800, true},    {-86400, true},
                          {86430, false},  {86459, false}, {3600, false},     {0.5, false},
                          {86400.4, true}, {NAN, false},   {INFINITY, false}, {1e300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(onlyDaysInTimeInterval(c.seconds), c.expected);
    }
}

TEST_F(CalendarHelpersTest, ComponentsArithmeticAndDescriptions) {
    pin("Europe/Berlin", 2);
    const double t = at("2024-03-05 06:07:08");
    EXPECT_EQ(components(t), (DateComponents{2024, 3, 5, 6, 7, 8, 3}));
    EXPECT_EQ(local(dateByAddingUnitValue(t, CalendarUnit::Month, 1)), "2024-04-05 06:07:08");
    EXPECT_EQ(local(dateByAddingUnitValue(t, CalendarUnit::Day, 27)), "2024-04-01 06:07:08");
    EXPECT_EQ(dayDescription(at("2024-03-05 00:30:00")), "04/Mar/2024"); // 23:30 in UTC
    // Berlin is one hour ahead of UTC in winter and two in summer.
    EXPECT_EQ(formatingWithTimeZone(t, "UTC") - t, 3600);
    EXPECT_EQ(formatingWithTimeZone(at("2024-07-01 12:00:00"), "GMT") - at("2024-07-01 12:00:00"), 7200);
}

TEST(FormatingWithTimeZone, AbbreviationsNameTheZoneIcuReadsInTheUsersLocale) {
    // Regression: the abbreviation was taken for a zone id, so "BST" was Bangladesh (ICU's old
    // three-letter id), "EST" a fixed -5 h, and "CEST" and "AEST" no zone at all (shift 0).
    const struct {
        const char* locale;
        const char* abbreviation;
        double hours; // the shift from UTC at 2024-07-01 12:00
    } cases[] = {
        {"en_GB", "BST", -1}, {"en_GB", "CEST", -2}, {"en_AU", "AEST", -10}, {"en_US", "EST", 4},
        {"en_US", "CST", 5},  {"zh_CN", "CST", -8},  {"de_DE", "MEZ", -2},   {"en_US", "GMT+3", -3},
        {"en_US", "UTC", 0},  {"en_US", "XYZ", 0},   {"en_US", "", 0},
    };
    const double date = 1'719'835'200; // 2024-07-01 12:00:00 UTC
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.abbreviation);
        PinnedCalendar pinned("UTC", 1, c.locale);
        EXPECT_EQ(formatingWithTimeZone(date, c.abbreviation) - date, c.hours * 3600);
    }
}

} // namespace
