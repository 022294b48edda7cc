#include "reports/data/KTReportData.h"

#include "tests/reports/data/ReportFixture.h"
#include "tests/support/PinnedCalendar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A period ending 0, 1 or 2 s after a week's, a month's or a year's start (Berlin, Monday weeks),
// with work in the day before that start and, from 1 s on, at the start itself.
struct EdgeCase {
    const char* name;
    std::int64_t periodIndex; // 0 custom (start .. edge + seconds), 7 this year, 8 all data
    const char* start;        // of the custom period; for all data, an early record
    const char* edge;         // the week's, month's or year's start
    int seconds;
    ReportBars::Step step;
};

const EdgeCase kCases[] = {
    {"ThisYearAtAWeekStart", 7, "", "2024-11-04 00:00:00", 0, ReportBars::Week},
    {"ThisYearASecondAfterAWeekStart", 7, "", "2024-11-04 00:00:00", 1, ReportBars::Week},
    {"ThisYearTwoSecondsAfterAWeekStart", 7, "", "2024-11-04 00:00:00", 2, ReportBars::Week},
    {"CustomToAMonthStart", 0, "2023-11-01 00:00:00", "2024-11-01 00:00:00", 0, ReportBars::Month},
    {"CustomASecondAfterAMonthStart", 0, "2023-11-01 00:00:00", "2024-11-01 00:00:00", 1, ReportBars::Month},
    {"CustomTwoSecondsAfterAMonthStart", 0, "2023-11-01 00:00:00", "2024-11-01 00:00:00", 2, ReportBars::Month},
    {"CustomToAYearStart", 0, "2024-01-01 00:00:00", "2025-01-01 00:00:00", 0, ReportBars::Month},
    {"CustomASecondAfterAYearStart", 0, "2024-01-01 00:00:00", "2025-01-01 00:00:00", 1, ReportBars::Month},
    {"CustomTwoSecondsAfterAYearStart", 0, "2024-01-01 00:00:00", "2025-01-01 00:00:00", 2, ReportBars::Month},
    {"AllDataToAMonthStart", 8, "2023-10-15 12:00:00", "2024-11-01 00:00:00", 0, ReportBars::Month},
    {"AllDataASecondAfterAMonthStart", 8, "2023-10-15 12:00:00", "2024-11-01 00:00:00", 1, ReportBars::Month},
    {"AllDataTwoSecondsAfterAMonthStart", 8, "2023-10-15 12:00:00", "2024-11-01 00:00:00", 2, ReportBars::Month},
};

class ReportBarEdges : public ::testing::TestWithParam<EdgeCase>, public ReportFixture {
  protected:
    PinnedCalendar pinned{"Europe/Berlin", 2, "en_US"};
};

} // namespace

TEST_P(ReportBarEdges, NoBarShowsLessThanItsDetailLists) {
    // The last bar of such a period ended 2 s before the period, so before it began: it counted
    // nothing, while its detail (the span snapped back to the day before) listed that day's work.
    const EdgeCase& c = GetParam();
    const double edge = at(c.edge);
    const double end = edge + c.seconds;
    FakeScheduler clock{end};
    auto task = addTask("Write");
    record(*task, edge - 12 * 3600);
    if (c.seconds > 0) record(*task, edge, 600);
    if (c.periodIndex == 8) record(*task, at(c.start));
    if (c.periodIndex == 0) {
        period(c.start, c.edge);
        report.reportTimeInterval()->setEndTimeStamp(end);
        report.updateStepValue();
    } else {
        report.setTimeIntervalWithIndex(c.periodIndex);
    }
    ASSERT_EQ(report.reportTimeInterval()->endTimeStamp(), end);
    EXPECT_EQ(report.stepType(), c.step);

    report.generateBarChartDataWithCompletion({});
    const auto bars = std::size_t(report.numberOfIntervalsInSelectedPeriod());
    ASSERT_GE(bars, 2u);
    double sum = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        const KTBarObject& bar = report.barObjects()[i];
        SCOPED_TRACE("bar " + std::to_string(i) + " " + bar.labelString);
        ASSERT_TRUE(bar.timeInterval);
        EXPECT_LT(bar.timeInterval->startTimeStamp(), bar.timeInterval->endTimeStamp());
        report.selectTimeIntervalAtIndex(i);
        std::uint64_t rows = 0;
        for (std::size_t row = 0; row < report.countTasksInSelectedTimeInterval(); ++row)
            rows += report.countPomodorosForTaskInSelectedTimeIntervalAtIndex(row);
        EXPECT_EQ(bar.value, double(report.countPomodorosInSelectedTimeInterval()));
        EXPECT_EQ(bar.value, double(rows));
        sum += bar.value;
    }
    // The last bar holds the work at the edge; without that second it is the day before's bar.
    EXPECT_EQ(report.barObjects()[bars - 1].value, 1);
    EXPECT_EQ(report.barObjects()[bars - 1].timeInterval->startTimeStamp() == edge, c.seconds > 0);
    EXPECT_EQ(sum, double(report.totalPomodoroCountWithCompletionState(3)));
}

INSTANTIATE_TEST_SUITE_P(Periods, ReportBarEdges, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
