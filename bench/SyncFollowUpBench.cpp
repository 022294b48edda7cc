// The main thread's work right after a sync changed the seeded design-scale tree (10,000 tasks,
// 200,000 records), on the live root as the application holds it:
// - the task list's next painting: the completed-interval counts of a screen of tasks, after the
//   change a sync applies to the records (one record spliced out and one in, in a loading bracket);
// - the next add of a record, after a deletion through the list call (deleteChildsArray), which
//   finds or rebuilds the tree's id index;
// - the counts again after a sync changed a task alone (its title, in a batch of the task list, then
//   the list brought up to date).

#include "bench/support/DesignScaleRoot.h"
#include "platform/foundation/Clock.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr double kNow = 2'000'000'000; // after every seeded record
// About the rows a task list shows at once.
constexpr std::size_t kRowsOnScreen = 30;

struct Tree {
    Tree() {
        root->beginObservation();
        for (const auto& task : root->tasksList()->tasksContainer()->filteredActiveTasksArray())
            if (rows.size() < kRowsOnScreen) rows.push_back(task);
    }
    KTPomodorosContainer& records() const { return *root->tasksList()->pomodorosContainer(); }

    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot();
    std::vector<std::shared_ptr<KTTask>> rows;
};

Tree& tree() {
    static Tree shared;
    return shared;
}

// A completed work record of the task in place of the record at the middle position, as a sync
// applies another device's change: a record removed and one added, in one loading bracket.
void spliceOneRecord(std::uint64_t round) {
    KTPomodorosContainer& records = tree().records();
    const std::size_t at = records.totalChildsCount() / 2;
    const auto old = std::static_pointer_cast<KTPomodoro>(records.totalChildAtIndex(at));
    auto record = KTPomodorosContainer::pomodoroWith(old->commonTimeInterval(), old->parentTaskID(),
                                                     old->startTimeStamp());
    record->setID("sync-follow-up-" + std::to_string(round));
    records.beginLoading();
    records.spliceChildItems({old}, {{at, record}});
    records.endLoading();
}

void BM_TaskCountsAfterSyncSplice(benchmark::State& state) {
    std::uint64_t round = 0, counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spliceOneRecord(++round);
        state.ResumeTiming();
        for (const auto& task : tree().rows)
            counted += task->completedPomodorosCount();
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_TaskCountsAfterSyncSplice)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstAddAfterListDeletion(benchmark::State& state) {
    KTPomodorosContainer& records = tree().records();
    std::uint64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t at = records.totalChildsCount() / 2;
        const auto old = std::static_pointer_cast<KTPomodoro>(records.totalChildAtIndex(at));
        auto record = KTPomodorosContainer::pomodoroWith(old->commonTimeInterval(), old->parentTaskID(),
                                                         old->startTimeStamp());
        record->setID("list-deletion-" + std::to_string(++round));
        records.deleteChildsArray({old});
        state.ResumeTiming();
        if (!records.addChild(record, at)) state.SkipWithError("the record was not added");
    }
}
BENCHMARK(BM_FirstAddAfterListDeletion)->Unit(benchmark::kMillisecond)->Iterations(20);

// Last: a retitle drops the tree's id index, which the add above finds.
void BM_TaskCountsAfterSyncRetitle(benchmark::State& state) {
    KTTasksList& list = *tree().root->tasksList();
    std::uint64_t round = 0, counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.tasksContainer()->performBatch(
            [&] { tree().rows.back()->setTitle("retitled by a sync " + std::to_string(++round)); });
        list.update();
        state.ResumeTiming();
        for (const auto& task : tree().rows)
            counted += task->completedPomodorosCount();
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_TaskCountsAfterSyncRetitle)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    registerStoredClasses();
    Clock::setFixedNow(kNow);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Clock::setFixedNow(std::nullopt);
    return 0;
}
