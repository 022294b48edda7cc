/*
 * Checks, on random histories, that summing all bars of a period in one call gives the same counts
 * and seconds as asking about each bar on its own. The property pins a time zone and week start,
 * builds a RandomReport, cuts a random period into spans and hands the same container to both ways
 * of counting. The chosen task or filter that RandomReport leaves in the report decides which sums
 * are compared.
 */
#include "reports/data/ReportBars.h"

#include "tasks/HVFilterObject.h"
#include "tests/reports/data/RandomReport.h"
#include "tests/support/PinnedCalendar.h"

#include <rapidcheck/gtest.h>

namespace {

// What one question about the bar's span answers, by the rule of the filtered container: the
// chosen task's own sums, else the sums of the tasks passing the filter, else the whole list's.
std::pair<std::uint64_t, std::int64_t> askedPerBar(const KTFilteredTaskContainer& container,
                                                   const ReportBars::Span& bar) {
    auto span = ZKTimeInterval::create<ZKTimeInterval>();
    span->setStartTimeStamp(bar.start);
    span->setEndTimeStamp(bar.end);
    if (auto task = container.selectTask())
        return {task->completedPomodorosCountInTimeInterval(*span),
                std::int64_t(task->completedPomodorosDurationInTimeInterval(*span))};
    if (container.isFilterEnabled()) {
        std::uint64_t count = 0;
        std::int64_t seconds = 0;
        for (const auto& task : container.filterTasksArray(container.list()->tasksContainer()->allTasksArray())) {
            count += task->completedPomodorosCountInTimeInterval(*span);
            // The cast comes before the addition, so a fraction is dropped per task: two tasks of
            // 1234.7 s would give 2468, not 2469.
            seconds += std::int64_t(task->completedPomodorosDurationInTimeInterval(*span));
        }
        return {count, seconds};
    }
    return {container.list()->completedPomodorosCountInTimeInterval(*span),
            container.list()->completedPomodorosDurationInTimeInterval(*span)};
}

} // namespace

RC_GTEST_PROP(ReportBarsProperty, OnePassEqualsAskingEachBar, ()) {
    PinnedCalendar pinned(*rc::gen::element<std::string>("Europe/Berlin", "America/New_York", "America/Santiago"),
                          *rc::gen::element(1, 2));
    // Built after the calendar is pinned, since its constructor places the records through
    // Calendar::current().
    RandomReport random;
    const auto [start, end] = random.period();
    const auto step = ReportBars::stepForPeriod(start, end);
    const auto bars = ReportBars::barSpans(step, start, end);
    const auto& container = random.fixture.report.filteredTaskContainer();
    const auto sums = ReportBars::sumBars(container, bars);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto [count, seconds] = askedPerBar(container, bars[i]);
        RC_ASSERT(sums.counts[i] == count);
        RC_ASSERT(sums.seconds[i] == seconds);
    }
}
