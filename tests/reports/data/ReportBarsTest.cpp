/*
 * Checks how a period is cut into bars: which step its length gives, where each bar starts and
 * ends, and that the bars join without gaps. Each table case pins its own zone and first weekday,
 * then compares the spans, written as short text, with the expected ones. The cases cover clock
 * changes, partial first and last weeks, a leap day and ends that fall inside a day. A separate
 * test covers a period that ends before it starts.
 */
#include "reports/data/ReportBars.h"

#include "platform/foundation/Calendar.h"
#include "tests/reports/data/ReportFixture.h"
#include "tests/support/PinnedCalendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A bar as "03-09..03-15": the day of its start, "..", its last day (it ends where the next day
// starts); a start other than 00:00:00 or an end other than a day's start shows its time.
std::string compact(const ReportBars::Span& bar) {
    const auto calendar = Calendar::current();
    const bool midnight = calendar->format(bar.start, "HH:mm:ss") == "00:00:00";
    // Compared with the day's own start, not with 00:00:00, so a bar ending at 01:00 where the
    // clocks skip midnight still counts as ending with the day before.
    const bool dayEnds = calendar->startOfDay(bar.end) == bar.end;
    // One second is taken off a day-start end to name the last day covered: a bar from 03-09
    // 00:00:00 to 03-16 00:00:00 becomes "03-09..03-15".
    return calendar->format(bar.start, midnight ? "MM-dd" : "MM-dd HH:mm:ss") + ".." +
           (dayEnds ? calendar->format(bar.end - 1, "MM-dd") : calendar->format(bar.end, "MM-dd HH:mm:ss"));
}

// Joins the bars with single spaces in the given order, which is how the expected texts in the
// table are written; no bars give an empty string.
std::string compact(const std::vector<ReportBars::Span>& bars) {
    std::string text;
    for (const auto& bar : bars) text += (text.empty() ? "" : " ") + compact(bar);
    return text;
}

// One period with its expected step and bars. The start and end are local times, read in the
// case's zone once the test has pinned it.
struct BarCase {
    const char* name;
    const char* zone;
    int firstWeekday; // 1 Sunday, 2 Monday
    const char* start;
    const char* end;
    ReportBars::Step step;
    long count;
    const char* bars; // all bars, or "" where only the count and the joins are checked
};

// Neighbouring cases show where the step changes: 1 February to 1 March gives 28 day bars, while
// one day more gives 5 week bars. A first bar may be cut short: from 31 January 2027 to 11 March
// 2028 there is one bar for that single day, 11 for February to December and 3 for the next year,
// 15 in all.
const BarCase kCases[] = {
    {"Today", "Europe/Berlin", 2, "2026-03-10 00:00:00", "2026-03-11 00:00:00", ReportBars::Day, 1, "03-10..03-10"},
    {"ThisWeek", "Europe/Berlin", 2, "2026-03-09 00:00:00", "2026-03-16 00:00:00", ReportBars::Day, 7,
     "03-09..03-09 03-10..03-10 03-11..03-11 03-12..03-12 03-13..03-13 03-14..03-14 03-15..03-15"},
    {"ExactMonthIsDays", "Europe/Berlin", 2, "2026-02-01 00:00:00", "2026-03-01 00:00:00", ReportBars::Day, 28, ""},
    // 1 February 2026 is a Sunday, the last day of a Monday week: its first bar is that day alone.
    {"MonthAndADayIsWeeks", "Europe/Berlin", 2, "2026-02-01 00:00:00", "2026-03-02 00:00:00", ReportBars::Week, 5,
     "02-01..02-01 02-02..02-08 02-09..02-15 02-16..02-22 02-23..03-01"},
    {"FortyDaysOverSpringChange", "Europe/Berlin", 2, "2026-03-02 00:00:00", "2026-04-11 00:00:00",
     ReportBars::Week, 6,
     "03-02..03-08 03-09..03-15 03-16..03-22 03-23..03-29 03-30..04-05 04-06..04-10"},
    {"YearIsMonthsOverBothChanges", "Europe/Berlin", 2, "2026-01-01 00:00:00", "2027-01-01 00:00:00",
     ReportBars::Month, 12,
     "01-01..01-31 02-01..02-28 03-01..03-31 04-01..04-30 05-01..05-31 06-01..06-30 07-01..07-31 "
     "08-01..08-31 09-01..09-30 10-01..10-31 11-01..11-30 12-01..12-31"},
    {"DaysOverSpringChange", "Europe/Berlin", 2, "2026-03-28 00:00:00", "2026-03-31 00:00:00", ReportBars::Day, 3,
     "03-28..03-28 03-29..03-29 03-30..03-30"},
    {"DaysOverAutumnChange", "America/New_York", 1, "2026-10-31 00:00:00", "2026-11-03 00:00:00", ReportBars::Day,
     3, "10-31..10-31 11-01..11-01 11-02..11-02"},
    {"SundayWeeksOverAutumnChange", "America/New_York", 1, "2026-10-11 00:00:00", "2026-11-21 00:00:00",
     ReportBars::Week, 6,
     "10-11..10-17 10-18..10-24 10-25..10-31 11-01..11-07 11-08..11-14 11-15..11-20"},
    // A Saturday, the last day of a Sunday week.
    {"StartOnWeeksLastDay", "America/New_York", 1, "2026-10-10 00:00:00", "2026-11-21 00:00:00", ReportBars::Week,
     7, "10-10..10-10 10-11..10-17 10-18..10-24 10-25..10-31 11-01..11-07 11-08..11-14 11-15..11-20"},
    {"LeapDay", "Europe/Berlin", 2, "2028-02-27 00:00:00", "2028-03-02 00:00:00", ReportBars::Day, 4,
     "02-27..02-27 02-28..02-28 02-29..02-29 03-01..03-01"},
    {"DecemberToJanuary", "America/New_York", 1, "2026-12-30 00:00:00", "2027-01-03 00:00:00", ReportBars::Day, 4,
     "12-30..12-30 12-31..12-31 01-01..01-01 01-02..01-02"},
    {"MonthsFromJanuary31", "Europe/Berlin", 2, "2027-01-31 00:00:00", "2028-03-11 00:00:00", ReportBars::Month, 15,
     ""},
    // Clocks jump from 00:00 to 01:00 on 6 September 2026: that day starts at 01:00.
    {"SantiagoDays", "America/Santiago", 2, "2026-09-04 00:00:00", "2026-09-09 00:00:00", ReportBars::Day, 5,
     "09-04..09-04 09-05..09-05 09-06 01:00:00..09-06 09-07..09-07 09-08..09-08"},
    {"SantiagoWeeks", "America/Santiago", 1, "2026-08-20 00:00:00", "2026-10-03 00:00:00", ReportBars::Week, 7, ""},
    {"SantiagoMonths", "America/Santiago", 1, "2026-01-01 00:00:00", "2027-01-01 00:00:00", ReportBars::Month, 12,
     ""},
    // A custom end stored by an earlier version, 2 s before a midnight, ends the last bar there.
    {"StoredEndBeforeAMidnight", "Europe/Berlin", 2, "2026-03-09 00:00:00", "2026-03-11 23:59:58", ReportBars::Day, 3,
     "03-09..03-09 03-10..03-10 03-11..03-11 23:59:58"},
    {"OneSecondIntoAWeek", "Europe/Berlin", 2, "2026-03-02 00:00:00", "2026-04-06 00:00:01", ReportBars::Week, 6,
     "03-02..03-08 03-09..03-15 03-16..03-22 03-23..03-29 03-30..04-05 04-06..04-06 00:00:01"},
};

class ReportBarSpans : public ::testing::TestWithParam<BarCase> {};

} // namespace

TEST_P(ReportBarSpans, FollowTheCalendar) {
    const BarCase& c = GetParam();
    // Has to come before the two dates are parsed, because at() reads them in the current
    // calendar.
    PinnedCalendar pinned(c.zone, c.firstWeekday, "en_US");
    const double start = ReportFixture::at(c.start), end = ReportFixture::at(c.end);
    EXPECT_EQ(ReportBars::stepForPeriod(start, end), c.step);
    const auto bars = ReportBars::barSpans(c.step, start, end);
    // Fatal on a mismatch, so front() and back() below are not reached with an empty list; every
    // case expects at least one bar.
    ASSERT_EQ(long(bars.size()), c.count);
    if (*c.bars) {
        EXPECT_EQ(compact(bars), c.bars);
    }
    EXPECT_EQ(bars.front().start, start);
    // Starts at the second bar, as the first has no neighbour before it. Together with the checks
    // on the first start and the last end, equal joins prove that the bars cover the whole period
    // once. Inner joins must also be day starts; the last end is exempt, since a period may stop
    // at 23:59:58.
    for (std::size_t i = 1; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].start, bars[i - 1].end) << compact(bars[i]);
        EXPECT_EQ(Calendar::current()->startOfDay(bars[i].start), bars[i].start) << compact(bars[i]);
    }
    EXPECT_EQ(bars.back().end, end);
}

// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Periods, ReportBarSpans, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportBarCount, EndBeforeStartGivesNoBars) {
    PinnedCalendar pinned("Europe/Berlin", 2);
    // The end passed below is 8 March 00:00:00, two full days earlier, as no clock change lies
    // between.
    const double start = ReportFixture::at("2026-03-10 00:00:00");
    EXPECT_TRUE(ReportBars::barSpans(ReportBars::Day, start, start - 2 * 86400).empty());
}
