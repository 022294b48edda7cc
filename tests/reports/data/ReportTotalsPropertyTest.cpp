#include "reports/data/KTReportData.h"

#include "tests/reports/data/RandomReport.h"
#include "tests/support/PinnedCalendar.h"

#include <rapidcheck/gtest.h>

#include <string>

namespace {

// The period's total in the report's units: completed work intervals, or whole seconds.
std::int64_t periodTotal(const KTReportData& report) {
    const KTFilteredTaskContainer& container = report.filteredTaskContainer();
    const ZKTimeInterval& period = *report.reportTimeInterval();
    return report.reportInIntervals() ? std::int64_t(container.completedPomodorosCountInTimeInterval(period))
                                      : container.completedPomodorosDurationInTimeInterval(period);
}

// What the bars show, in the report's units: each bar's value, which its detail lists (in hours a
// bar holds a rounded number of hours, so its detail's whole seconds are summed).
std::int64_t barsSum(KTReportData& report) {
    report.generateBarChartDataWithCompletion({});
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < std::size_t(report.numberOfIntervalsInSelectedPeriod()); ++i) {
        report.selectTimeIntervalAtIndex(i);
        if (report.reportInIntervals()) {
            RC_ASSERT(report.barObjects()[i].value == double(report.countPomodorosInSelectedTimeInterval()));
            sum += std::int64_t(report.barObjects()[i].value);
        } else {
            sum += report.pomodorosDurationInSelectedTimeInterval();
        }
    }
    return sum;
}

std::int64_t slicesSum(KTReportData& report) {
    report.generatePieChartDataWithCompletion({});
    std::int64_t sum = 0;
    for (const KTPieObject& slice : report.pieChardObjects()) sum += slice.numberOfIntervals;
    return sum;
}

} // namespace

// Random histories (work of gone tasks and without a task among them) in three time zones with
// weeks starting on Sunday, Monday or Saturday, the clock often within a second of a day's end:
// for every period of the pop-up and a custom one, the bars and the pie's slices each add up to the
// period's total, in both units.
RC_GTEST_PROP(ReportTotalsProperty, BarsAndSlicesSumToThePeriodTotal, ()) {
    PinnedCalendar pinned(*rc::gen::element<std::string>("Europe/Berlin", "America/New_York", "Australia/Sydney"),
                          *rc::gen::element(1, 2, 7));
    RandomReport random;
    const auto calendar = Calendar::current();
    const double day = calendar->startOfDay(calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 430), random.origin));
    const double offset = *rc::gen::oneOf(rc::gen::element(0.0, 0.5, 1.0, 86397.0, 86398.0, 86398.5, 86399.0, 86399.5),
                                          rc::gen::map(rc::gen::inRange(0, 86400), [](int s) { return double(s); }));
    FakeScheduler clock{day + offset};
    KTReportData& report = random.fixture.report;
    const auto [start, end] = random.period();
    for (std::int64_t index = 0; index < std::int64_t(KTReportData::periodCount); ++index) {
        if (index == 0) {
            auto custom = ZKTimeInterval::create<ZKTimeInterval>();
            custom->setStartTimeStamp(start);
            custom->setEndTimeStamp(end);
            report.setTimeInterval(custom);
        } else {
            report.setTimeIntervalWithIndex(index);
        }
        for (const bool intervals : {true, false}) {
            report.setReportInIntervals(intervals);
            const std::int64_t total = periodTotal(report);
            RC_ASSERT(barsSum(report) == total);
            RC_ASSERT(slicesSum(report) == total);
        }
    }
}
