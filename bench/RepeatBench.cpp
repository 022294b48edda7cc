// The next due date of repeat rules far overdue: a minutely repeat ten years behind must be
// answered in microseconds (the search jumps over the missed steps), and month steps, which go one
// by one, cost in proportion to the months missed.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "tasks/KTTask.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kNow = 1'715'000'000; // May 2024
constexpr double kTenYears = 10 * 365.25 * 86400;

std::shared_ptr<KTTask> overdueTask(int type, int units, double behind, std::int64_t mask = 0) {
    Calendar::setTimeZoneOverride("Europe/Berlin");
    Clock::setFixedNow(kNow);
    auto task = ZKTreeItem::create<KTTask>();
    task->setRepeatType(type);
    task->setRepeatInterval(1);
    task->setRepeatIntervalUnits(units);
    task->setRepeatDaysOfWeek(mask);
    task->setDueDate(kNow - behind);
    return task;
}

void runNextDueDate(benchmark::State& state, const KTTask& task) {
    for (auto _ : state)
        benchmark::DoNotOptimize(task.calculateNextDueDate());
}

void BM_MinutelyTenYearsOverdue(benchmark::State& state) {
    runNextDueDate(state, *overdueTask(1, 0, kTenYears));
}
BENCHMARK(BM_MinutelyTenYearsOverdue)->Unit(benchmark::kMicrosecond);

void BM_DailyTenYearsOverdue(benchmark::State& state) {
    runNextDueDate(state, *overdueTask(1, 2, kTenYears));
}
BENCHMARK(BM_DailyTenYearsOverdue)->Unit(benchmark::kMicrosecond);

void BM_WeekdaysTenYearsOverdue(benchmark::State& state) {
    runNextDueDate(state, *overdueTask(2, 3, kTenYears, 0x2a));
}
BENCHMARK(BM_WeekdaysTenYearsOverdue)->Unit(benchmark::kMicrosecond);

void BM_MonthlyTenYearsOverdue(benchmark::State& state) {
    runNextDueDate(state, *overdueTask(1, 4, kTenYears));
}
BENCHMARK(BM_MonthlyTenYearsOverdue)->Unit(benchmark::kMicrosecond);

} // namespace
