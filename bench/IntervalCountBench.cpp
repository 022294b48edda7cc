// Setting a task's completed-interval count from a count field on the seeded design-scale tree
// (10,000 tasks, 200,000 records), in one run: raising a fresh task's count from 0 to 1,000 and to
// 9,999, and lowering it back to 0 (the question answered Delete at once). Prints the ratio of
// 9,999 to 1,000 for each, which must stay within 15.

#include "bench/support/CountBenchmarks.h"
#include "bench/support/DesignScaleRoot.h"
#include "screens/logic/details/KTIntervalCount.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr double kNow = 1'800'000'000;

struct Tree {
    Tree() {
        root->beginObservation();
        task->setTitle("Counted");
        // As for every task the list makes: its intervals count as its own, not the default task's.
        task->setIsSyncingWithPomodoro(true);
        root->tasksList()->tasksContainer()->addChild(task, 0);
    }
    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot();
    std::shared_ptr<KTTask> task = ZKTreeItem::create<KTTask>();
};

Tree& tree() {
    static Tree shared;
    return shared;
}

// False, with the run marked failed, when the task did not end up with `count` intervals.
bool setCount(benchmark::State& state, std::uint64_t count) {
    KTIntervalCount::apply(tree().task, count, nullptr);
    if (tree().task->pomodoroesCount() == count) return true;
    state.SkipWithError("the count was not set");
    return false;
}

void BM_RaiseCountFromZero(benchmark::State& state) {
    const auto count = std::uint64_t(state.range(0));
    for (auto _ : state) {
        if (!setCount(state, count)) break;
        state.PauseTiming();
        if (!setCount(state, 0)) break; // a failed run must not resume its timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RaiseCountFromZero)->Arg(1'000)->Arg(9'999)->Unit(benchmark::kMillisecond);

void BM_LowerCountToZero(benchmark::State& state) {
    const auto count = std::uint64_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!setCount(state, count)) break; // a failed run must not resume its timing
        state.ResumeTiming();
        if (!setCount(state, 0)) break;
    }
}
BENCHMARK(BM_LowerCountToZero)->Arg(1'000)->Arg(9'999)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runCountBenchmarks(argc, argv, kNow, " (at most 15x)");
}
