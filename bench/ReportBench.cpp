// The report over seeded trees of 10,000 tasks at one density of records: one year (20,000 records)
// and ten years (200,000). Bars, statistics and pie for This month, the last 40 weeks and This year,
// each for all tasks, a tag filter and one task, with the clock at each tree's last record. A
// report's cost must follow the records in its period, not the length of the history: the ten-year
// figures should stay within 1.5x the one-year ones of the same run.

#include "bench/support/DesignScaleRoot.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "reports/data/KTReportData.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodorosContainer.h"
#include "util/CalendarHelpers.h"
#include "util/ZKNotFound.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <string>

namespace {

enum Period { ThisMonth, FortyWeeks, ThisYear, AllData };
enum Tasks { AllTasks, TagFilter, OneTask };
enum Part { Bars, Statistics, Pie };

const char* const kPeriods[] = {"this month", "40 weeks", "this year", "all data"};
const char* const kTasks[] = {"all tasks", "tag filter", "one task"};
const char* const kParts[] = {"bars", "statistics", "pie"};

struct Tree {
    std::shared_ptr<KTLocalDataTreeItem> root;
    double now = 0;
    std::string busiestTask; // of the last year, so that the task has records in every period
};

// Trees are made once per process and kept: making the ten-year one takes longer than all its runs.
const Tree& tree(int years) {
    static std::map<int, Tree> trees;
    Tree& tree = trees[years];
    if (tree.root) return tree;
    tree.root = makeDesignScaleRoot({10'000, 20'000 * years});
    const auto records = tree.root->tasksList()->pomodorosContainer();
    tree.now = static_cast<const KTPomodoro&>(*records->totalLastObject()).startTimeStamp() + 3600;
    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < records->totalChildsCount(); ++i) {
        const auto& record = static_cast<const KTPomodoro&>(*records->totalChildAtIndex(i));
        if (record.startTimeStamp() > tree.now - 365 * 86400.0 && record.parentTaskID())
            ++counts[*record.parentTaskID()];
    }
    int most = 0;
    for (const auto& [id, count] : counts)
        if (count > most) most = count, tree.busiestTask = id;
    return tree;
}

void setPeriod(KTReportData& report, Period period) {
    if (period == ThisMonth) return report.setTimeIntervalWithIndex(5);
    if (period == ThisYear) return report.setTimeIntervalWithIndex(7);
    if (period == AllData) return report.setTimeIntervalWithIndex(8);
    auto span = ZKTimeInterval::create<ZKTimeInterval>();
    span->setStartTimeStamp(CalendarHelpers::firstDayOfWeekForDate(Clock::now()) - 39 * 604800.0);
    span->setEndTimeStamp(CalendarHelpers::endOfDayForDate(Clock::now()));
    report.setTimeInterval(span);
}

void runPart(KTReportData& report, Part part) {
    switch (part) {
    case Bars: report.generateBarChartDataWithCompletion({}); break;
    case Pie: report.generatePieChartDataWithCompletion({}); break;
    case Statistics:
        benchmark::DoNotOptimize(report.totalPomodoroCountWithCompletionState(3));
        benchmark::DoNotOptimize(report.countComplitionTasks());
        benchmark::DoNotOptimize(report.totalDuration());
        benchmark::DoNotOptimize(report.estimationAccuracyForSelectedPeriod());
        benchmark::DoNotOptimize(report.totalPomodoroCountWithCompletionState(4));
        break;
    }
}

// Arguments: years of history, period, tasks, part.
void BM_Report(benchmark::State& state) {
    const Tree& data = tree(int(state.range(0)));
    const auto period = Period(state.range(1));
    const auto tasks = Tasks(state.range(2));
    const auto part = Part(state.range(3));
    state.SetLabel(std::string(kParts[part]) + ", " + kPeriods[period] + ", " + kTasks[tasks]);
    Clock::setFixedNow(data.now);
    KTReportData report;
    report.setList(data.root->tasksList().get());
    HVFilterObject& filter = *report.filterObject();
    filter.removeAllTags();
    // Half of the seeder's forty tags excluded.
    if (tasks == TagFilter)
        for (int tag = 0; tag < 20; ++tag)
            filter.addTag("tag" + std::to_string(tag));
    if (tasks == OneTask) {
        const std::size_t index = report.menuIndexForTaskWithID(data.busiestTask);
        if (index == ZKNotFound) std::abort();
        report.showPreportForTaskAtIndex(index);
    }
    setPeriod(report, period);
    for (auto _ : state)
        runPart(report, part);
    filter.removeAllTags();
    Clock::setFixedNow(std::nullopt);
}

void allCases(benchmark::internal::Benchmark* bench) {
    for (int period = 0; period < 4; ++period)
        for (int tasks = 0; tasks < 3; ++tasks)
            for (int part = 0; part < 3; ++part)
                for (int years : {1, 10})
                    bench->Args({years, period, tasks, part});
}

BENCHMARK(BM_Report)->Apply(allCases)->Unit(benchmark::kMicrosecond);

// The filter file goes to a private home, never the user's.
const bool privateHome = [] {
    if (Paths::temporary().empty() || setenv("TRELLUNE_HOME", (Paths::temporary() + "/home").c_str(), 1) != 0)
        std::abort();
    return true;
}();

} // namespace
