// The app-group share at the scale to design for (the seeded design-scale tree): the widget's
// timeline (the shared file loaded into the widget's root, one tick, the entries) beside a plain
// load of the same file (read, parse, a new root), and the app's share of a tree that has not
// changed since its last share (the count alone) beside one that has: the main thread's part (the
// copy handed to the writer) and the whole share (until the write landed). All in one process over
// a private TRELLUNE_HOME; the role is set by each bench.

#include "bench/support/DesignScaleRoot.h"
#include "model/PlistFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRole.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "widget/Provider.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Work posted to the main thread (the writer's answers) waits for `runPosted`; delayed work (the
// debounce, the reload a second later) is not part of what is measured and is dropped.
class PostedScheduler : public Scheduler {
  public:
    void post(Task task) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    CancelHandle postDelayed(double, Task) override { return {}; }
    CancelHandle repeat(double, std::weak_ptr<const void>, Task) override { return {}; }
    void runPosted() {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(posted_);
        }
        for (const Task& task : tasks)
            task();
    }

  private:
    std::mutex mutex_;
    std::vector<Task> posted_;
};

PostedScheduler& scheduler() {
    static PostedScheduler scheduler;
    return scheduler;
}

// The share's write lands and its answer runs.
void settle() {
    KTExtentionsSyncManager::waitForWrites();
    scheduler().runPosted();
}

// Whether the provider built a timeline, once its load (read on the share's queue) came back.
bool timelineOf(const Provider& provider) {
    std::optional<bool> built;
    provider.getTimeline([&](std::optional<Timeline> timeline) { built = timeline.has_value(); });
    while (!built)
        settle();
    return *built;
}

const std::shared_ptr<KTLocalDataTreeItem>& appRoot() {
    static const std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot();
    return root;
}

// The app's share of its tree: afterwards the group file holds it and the manager's base is it.
void shareAsTheApp() {
    Scheduler::setMain(&scheduler());
    // Never the user's own group folder: a private home inside this process's temporary folder.
    if (Paths::temporary().empty() || setenv("TRELLUNE_HOME", (Paths::temporary() + "/home").c_str(), 1) != 0)
        std::abort();
    ProcessRole::set(ProcessRole::Kind::App);
    KTExtentionsSyncManager::resetForTesting();
    if (!KTExtentionsSyncManager::syncLocalDataStorageNow(appRoot())) std::abort();
    settle();
}

void asTheWidget() {
    shareAsTheApp();
    ProcessRole::set(ProcessRole::Kind::Widget);
    KTExtentionsSyncManager::resetForTesting();
}

void BM_PlainLoadOfTheShareFile(benchmark::State& state) {
    asTheWidget();
    for (auto _ : state) {
        PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(
            KTExtentionsSyncManager::kGroupStorageFileName, KTExtentionsSyncManager::groupFolderPath());
        if (!read.value) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(KTLocalDataTreeItem::itemWithDictionary(*read.value));
    }
}

// The host's steady state: its provider keeps one root, which every timeline loads the file into.
void BM_WidgetTimeline(benchmark::State& state) {
    asTheWidget();
    const Provider provider(ZKTreeItem::create<KTLocalDataTreeItem>());
    if (!timelineOf(provider)) std::abort();
    for (auto _ : state)
        if (!timelineOf(provider)) state.SkipWithError("no timeline");
}

// The first timeline of a new provider: the file into an empty root.
void BM_WidgetFirstTimeline(benchmark::State& state) {
    asTheWidget();
    for (auto _ : state) {
        state.PauseTiming();
        const Provider provider(ZKTreeItem::create<KTLocalDataTreeItem>());
        state.ResumeTiming();
        if (!timelineOf(provider)) state.SkipWithError("no timeline");
    }
}

void BM_AppShareUnchanged(benchmark::State& state) {
    shareAsTheApp();
    for (auto _ : state)
        KTExtentionsSyncManager::syncLocalDataStorageNow(appRoot());
}

// One task renamed (and the change announced, as the app does) before each share, so that every
// share writes. With `landed` the time runs until the write is on disk and answered; without, it
// is the main thread's part.
void appShareWriting(benchmark::State& state, bool landed) {
    shareAsTheApp();
    const auto task =
        std::static_pointer_cast<KTTask>(appRoot()->tasksList()->tasksContainer()->totalChildAtIndex(0));
    int changes = 0;
    for (auto _ : state) {
        task->setTitle("Renamed " + std::to_string(++changes));
        KTExtentionsSyncManager::syncLocalDataStorage(appRoot());
        KTExtentionsSyncManager::syncLocalDataStorageNow(appRoot());
        if (!landed) state.PauseTiming();
        settle();
        if (!landed) state.ResumeTiming();
    }
}

void BM_AppShareWriting(benchmark::State& state) {
    appShareWriting(state, false);
}

void BM_AppShareWritingLanded(benchmark::State& state) {
    appShareWriting(state, true);
}

} // namespace

BENCHMARK(BM_PlainLoadOfTheShareFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WidgetTimeline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WidgetFirstTimeline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppShareUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppShareWriting)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppShareWritingLanded)->Unit(benchmark::kMillisecond)->Iterations(3);
