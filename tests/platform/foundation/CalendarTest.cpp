/*
 * Checks calendar arithmetic, zone offsets, date patterns and the choice of locale. Most tests
 * build a Calendar with a fixed zone, first weekday and locale, turn wall times into seconds since
 * 1970 with date(), apply one operation and turn the result back into components to compare. The
 * others ask Calendar::current(), which depends on process-wide overrides and on environment
 * variables. They change these first, fetch the calendar afterwards, and leave no locale override
 * behind.
 */
#include "platform/foundation/Calendar.h"

#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// Readable failures: "2024-3-31 0:0:0 (1)".
void PrintTo(const DateComponents& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second
        << " (" << c.weekday << ")";
}

namespace {

constexpr double hour = 3600;

// The weekday stays 0 here, while components() fills in a real one, so results go through wall()
// before they are compared with this.
DateComponents at(int year, int month, int day, int h = 0, int m = 0, int s = 0) {
    return {year, month, day, h, m, s, 0};
}

// Components without the weekday, for comparing with `at`.
DateComponents wall(const Calendar& calendar, double t) {
    DateComponents c = calendar.components(t);
    c.weekday = 0;
    return c;
}

} // namespace

TEST(Calendar, DaylightSavingDaysHaveTheirRealLengthAndKeepWallTimes) {
    struct Case {
        const char* zone;
        DateComponents day;
        double hours;
    } cases[] = {
        {"Europe/Berlin", at(2024, 3, 31), 23},    {"Europe/Berlin", at(2024, 10, 27), 25},
        {"America/New_York", at(2024, 3, 10), 23}, {"America/New_York", at(2024, 11, 3), 25},
        {"America/New_York", at(2024, 6, 12), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.day.month) + "/" +
                     std::to_string(c.day.day));
        Calendar calendar(c.zone, 1, "en_US");
        // Noon is a sure way into the day, since the clocks in these zones change in the early
        // hours.
        DateComponents noonParts = c.day;
        noonParts.hour = 12;
        const double noon = calendar.date(noonParts);
        const double start = calendar.startOfDay(noon);
        EXPECT_EQ(wall(calendar, start), c.day);
        // Adding a day steps the date and not 24 hours, so the distance between the two midnights
        // is the day's real length: 23 hours when clocks go forward, 25 when they go back.
        const double nextStart = calendar.adding(CalendarUnit::Day, 1, start);
        EXPECT_EQ(nextStart - start, c.hours * hour);
        // The last second still belongs to the same day, also when that day has a 25th hour.
        EXPECT_EQ(calendar.startOfDay(nextStart - 1), start);

        // The day before at 12:00, plus one day, is 12:00 of the changing day.
        const double dayBeforeNoon = calendar.adding(CalendarUnit::Day, -1, noon);
        EXPECT_EQ(wall(calendar, dayBeforeNoon).hour, 12);
        EXPECT_EQ(calendar.adding(CalendarUnit::Day, 1, dayBeforeNoon), noon);
        // This is one full day by the calendar, though only 23 hours lie between the noons of 30
        // and 31 March in Berlin.
        EXPECT_EQ(calendar.difference(CalendarUnit::Day, dayBeforeNoon, noon), 1);
        // Hours are durations, not wall-clock steps.
        EXPECT_EQ(calendar.adding(CalendarUnit::Hour, 24, start), start + 24 * hour);
    }
}

TEST(Calendar, WallTimesAndOffsetsAroundTheBerlinSpringChange) {
    Calendar berlin("Europe/Berlin", 2, "de_DE");
    // This is the last second of winter time. One second later the offset goes from 3600 to 7200
    // and the clock from 01:59:59 to 03:00:00.
    const double before = berlin.date(at(2024, 3, 31, 1, 59, 59));
    EXPECT_EQ(berlin.secondsFromGMT(before), 3600);
    EXPECT_EQ(berlin.secondsFromGMT(before + 1), 7200);
    EXPECT_EQ(wall(berlin, before + 1), at(2024, 3, 31, 3, 0, 0));
    // 02:30 does not exist that night; it moves forward by the change.
    EXPECT_EQ(wall(berlin, berlin.date(at(2024, 3, 31, 2, 30))), at(2024, 3, 31, 3, 30));
}

TEST(Calendar, StartOfWeekFollowsTheFirstWeekday) {
    // 2024-06-16 is a Sunday, 2024-06-12 a Wednesday.
    struct Case {
        // Weekdays count from 1 for Sunday. With 2, Sunday 16 June belongs to the week begun on
        // Monday the 10th; with 1 it begins its own week. With 7, Friday the 14th goes back six
        // days to Saturday the 8th.
        int firstWeekday;
        DateComponents date, weekStart;
    } cases[] = {
        {2, at(2024, 6, 16, 18), at(2024, 6, 10)},  {1, at(2024, 6, 16, 18), at(2024, 6, 16)},
        {2, at(2024, 6, 12, 9), at(2024, 6, 10)},   {1, at(2024, 6, 12, 9), at(2024, 6, 9)},
        {2, at(2024, 6, 10, 0), at(2024, 6, 10)},   {7, at(2024, 6, 14, 9), at(2024, 6, 8)},
        {2, at(2024, 11, 3, 18), at(2024, 10, 28)}, // back across the New York change of that Sunday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first weekday " << c.firstWeekday << " day " << c.date.day);
        PinnedCalendar pin("America/New_York", c.firstWeekday, "en_US");
        auto calendar = Calendar::current();
        EXPECT_EQ(calendar->firstWeekday(), c.firstWeekday);
        // The start is a midnight by the wall clock. In the November case 163 hours lie between it
        // and Sunday 18:00, not the 162 that the clock suggests, so subtracting a plain duration
        // would miss it by an hour.
        EXPECT_EQ(wall(*calendar, calendar->startOfWeek(calendar->date(c.date))), c.weekStart);
    }
}

TEST(Calendar, CurrentFollowsOverridesAndLocaleWeekData) {
    {
        PinnedCalendar pin("Asia/Tokyo", 3, "de_DE");
        auto calendar = Calendar::current();
        EXPECT_EQ(calendar->timeZoneId(), "Asia/Tokyo");
        EXPECT_EQ(calendar->localeId(), "de_DE");
        // The pinned weekday wins over Monday, which de_DE alone would give.
        EXPECT_EQ(calendar->firstWeekday(), 3);
    }
    // The pin ended with its block, so from here the locale's own week data decide.
    Calendar::setLocaleOverride("de_DE");
    EXPECT_EQ(Calendar::current()->firstWeekday(), 2); // Monday in Germany
    Calendar::setLocaleOverride("en_US");
    EXPECT_EQ(Calendar::current()->firstWeekday(), 1); // Sunday in the United States
    Calendar::setLocaleOverride(std::nullopt);
}

TEST(Calendar, ComponentsAndMonthArithmetic) {
    Calendar utc("UTC", 1, "en_US");
    // The instant is 19890 whole days and 60000 seconds after the start of 1970, and 60000 seconds
    // are 16:40.
    EXPECT_EQ(utc.components(1718556000), (DateComponents{2024, 6, 16, 16, 40, 0, 1})); // a Sunday

    // Month and year steps keep the day number and cut it to the length of the month they reach:
    // 31 January plus one month is 29 February 2024, and that day plus one year is 28 February
    // 2025.
    struct Case {
        const char* name;
        DateComponents from;
        CalendarUnit unit;
        int value;
        DateComponents expected;
    } cases[] = {
        {"month end clamps", at(2024, 1, 31, 8), CalendarUnit::Month, 1, at(2024, 2, 29, 8)},
        {"leap day plus a year", at(2024, 2, 29), CalendarUnit::Year, 1, at(2025, 2, 28)},
        {"back across a year", at(2024, 1, 15), CalendarUnit::Month, -2, at(2023, 11, 15)},
        {"weeks", at(2024, 12, 30), CalendarUnit::Week, 1, at(2025, 1, 6)},
        {"minutes", at(2024, 12, 31, 23, 59), CalendarUnit::Minute, 2, at(2025, 1, 1, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wall(utc, utc.adding(c.unit, c.value, utc.date(c.from))), c.expected);
    }

    // Parts out of range carry over instead of failing: month 13 of 2024 is January 2025, and day
    // 0 of March is the last day of February.
    EXPECT_EQ(wall(utc, utc.date(at(2024, 13, 1))), at(2025, 1, 1));
    EXPECT_EQ(wall(utc, utc.date(at(2024, 3, 0))), at(2024, 2, 29));
    const double mid = utc.date(at(2024, 2, 17, 13, 5, 7));
    EXPECT_EQ(wall(utc, utc.startOfMonth(mid)), at(2024, 2, 1));
    EXPECT_EQ(wall(utc, utc.startOfYear(mid)), at(2024, 1, 1));
    EXPECT_EQ(utc.daysInMonth(mid), 29);
    // The result is the second instant minus the first in whole units, cut toward zero, so -2.5
    // days count as -2 and not as -3.
    EXPECT_EQ(utc.difference(CalendarUnit::Day, mid, mid - 2.5 * 86400), -2);
    // The first month is complete on 29 February, but the second would need 31 March, one day
    // later than the date given.
    EXPECT_EQ(utc.difference(CalendarUnit::Month, utc.date(at(2024, 1, 31)), utc.date(at(2024, 3, 30))), 1);
}

TEST(Calendar, FormatsAndParsesWithPatternsInItsZone) {
    Calendar berlin("Europe/Berlin", 2, "de_DE");
    // Noon on the day of the spring change is already in summer time, so the offset in the text
    // has to be +0200.
    const double t = berlin.date(at(2024, 3, 31, 12, 5, 9));
    EXPECT_EQ(berlin.format(t, "yyyy-MM-dd HH:mm:ss ZZZ"), "2024-03-31 12:05:09 +0200");
    EXPECT_EQ(berlin.format(t, "d MMMM"), "31 März");
    // The extra argument changes the language of the month name for this call, while the calendar
    // was built with de_DE.
    EXPECT_EQ(berlin.format(t, "d MMMM", "en_US"), "31 March");
    EXPECT_EQ(berlin.format(t, "MMM yy", "en_US"), "Mar 24");

    EXPECT_EQ(berlin.parse("2024-03-31 12:05:09 +0200", "yyyy-MM-dd HH:mm:ss ZZZ"), t);
    // Without an offset in the text the calendar's own zone fills in, so both texts give the same
    // instant.
    EXPECT_EQ(berlin.parse("2024-03-31 12:05:09", "yyyy-MM-dd HH:mm:ss"), t);
    // The pattern has to use up the whole text, and values must be in range. Month 13, which
    // date() carries into the next year, is a failure here.
    EXPECT_EQ(berlin.parse("2024-03-31 12:05:09 trailing", "yyyy-MM-dd HH:mm:ss"), std::nullopt);
    EXPECT_EQ(berlin.parse("2024-13-31 12:05:09", "yyyy-MM-dd HH:mm:ss"), std::nullopt);
    EXPECT_EQ(berlin.parse("", "yyyy-MM-dd HH:mm:ss"), std::nullopt);
}

TEST(Calendar, StylePatternsComeFromTheLocale) {
    Calendar utc("UTC", 1, "en_US");
    // A style of None leaves that half out of the pattern altogether, with no separator remaining.
    EXPECT_EQ(utc.stylePattern(DateStyle::Short, DateStyle::None), "M/d/yy");
    EXPECT_EQ(utc.stylePattern(DateStyle::Short, DateStyle::None, "de_DE"), "dd.MM.yy");
    EXPECT_EQ(utc.stylePattern(DateStyle::None, DateStyle::Short, "de_DE"), "HH:mm");
}

TEST(Calendar, UnknownZoneActsAsGmt) {
    Calendar unknown("Nowhere/Special", 1, "en_US");
    // An unknown zone name does not make the construction fail; the instant simply reads as 16:40,
    // as it does in UTC.
    EXPECT_EQ(unknown.secondsFromGMT(1718556000), 0);
    EXPECT_EQ(unknown.components(1718556000).hour, 16);
}

// With formats set apart from the language (LANG=en_US, LC_TIME=en_GB, as a desktop's Formats
// setting writes them) the calendar took en_US: Sunday first and M/d/yy.
TEST(Calendar, FormatsFollowLcTimeAndTextsLcMessages) {
    struct Case {
        const char* name;
        // LC_ALL beats the variable of a single category, and LANG fills in where neither is set.
        // In the first case the formats therefore come from LC_TIME and the texts from LANG.
        std::optional<std::string> all, time, messages;
        std::string formats, texts;
    };
    const std::vector<Case> cases = {
        {"formats apart", std::nullopt, "en_GB.UTF-8", std::nullopt, "en_GB", "en_US"},
        {"messages apart", std::nullopt, std::nullopt, "de_DE.UTF-8", "en_US", "de_DE"},
        {"LC_ALL first", "fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR", "fr_FR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variables have to be in place before the override is cleared, since that call
        // rebuilds the calendar. In the other order current() would still answer for the case
        // before.
        ScopedEnvironment lang("LANG", "en_US.UTF-8");
        ScopedEnvironment all("LC_ALL", c.all);
        ScopedEnvironment time("LC_TIME", c.time);
        ScopedEnvironment messages("LC_MESSAGES", c.messages);
        Calendar::setLocaleOverride(std::nullopt); // rebuilds the user's calendar from the environment
        EXPECT_EQ(Calendar::current()->localeId(), c.formats);
        EXPECT_EQ(Calendar::messagesLocaleId(), c.texts);
    }
    {
        ScopedEnvironment lang("LANG", "en_US.UTF-8");
        ScopedEnvironment all("LC_ALL", std::nullopt);
        ScopedEnvironment time("LC_TIME", "en_GB.UTF-8");
        Calendar::setLocaleOverride(std::nullopt);
        EXPECT_EQ(Calendar::current()->firstWeekday(), 2) << "Monday, as in Britain";
        EXPECT_EQ(Calendar::current()->stylePattern(DateStyle::Short, DateStyle::None), "dd/MM/y");
    }
    // The scoped variables have ended by now, so the calendar is rebuilt without them for the
    // tests that follow.
    Calendar::setLocaleOverride(std::nullopt);
}

// LC_TIME=sr_RS.UTF-8@latin showed Cyrillic month names: the POSIX script modifier was dropped.
TEST(Calendar, PosixScriptModifiersChooseTheScript) {
    // The part after @ ends up in the locale id, as a script (sr_Latn_RS) or as a variant at the
    // end (ca_ES_VALENCIA), and its letter case does not matter. Without it, sr_RS keeps its usual
    // Cyrillic.
    struct Case {
        const char* time;
        const char* locale;
        const char* january;
    } cases[] = {
        {"sr_RS.UTF-8@latin", "sr_Latn_RS", "januar"},
        {"sr_RS.UTF-8@Latin", "sr_Latn_RS", "januar"},
        {"sr_RS.UTF-8", "sr_RS", "\u0458\u0430\u043d\u0443\u0430\u0440"},
        {"uz_UZ.UTF-8@cyrillic", "uz_Cyrl_UZ", "\u044f\u043d\u0432\u0430\u0440"},
        {"ca_ES.UTF-8@valencia", "ca_ES_VALENCIA", "gener"},
    };
    // A value of LC_ALL set on the machine would override LC_TIME in all the cases, so it is
    // removed first.
    ScopedEnvironment all("LC_ALL", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ScopedEnvironment time("LC_TIME", c.time);
        Calendar::setLocaleOverride(std::nullopt);
        EXPECT_EQ(Calendar::current()->localeId(), c.locale);
        // The month name proves that the script reaches the texts and not just the id. LLLL asks
        // for the stand-alone form, used without a day.
        EXPECT_EQ(Calendar::current()->format(1705312800, "LLLL"), c.january); // 15 January 2024
    }
    Calendar::setLocaleOverride(std::nullopt);
}

// A NaN instant gave garbage components (a year of -5877520).
TEST(Calendar, InstantsThatAreNotFiniteHaveNoComponentsAndNoText) {
    const Calendar calendar("Europe/Berlin", 2, "en_US");
    // INFINITY is a float, so the casts give the list the single element type it needs.
    for (const double t : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(calendar.components(t), DateComponents{});
        EXPECT_EQ(calendar.format(t, "yyyy-MM-dd"), "");
    }
}
