// A sync that finds nothing to do (the server copy unchanged, no local changes) on a tree of the
// design scale: 10,000 records with 20 child records each. Such a sync compares the live tree
// twice in full: with the merge base (any local changes?) and with the working copy (save?).
#include "bench/support/IdleScheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/ZKTreeItemNetworkStorage.h"
#include "tests/model/support/TestItems.h"
#include "util/Reachability.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdlib.h>

namespace {

// Times a full sync that has nothing to load, and the comparison with the merge base by itself.
// Both benchmarks use one lazily built fixture, which owns the tree, a temporary folder and the
// storage engine. The fixture puts the tree in the cache as the sandbox item and a copy of it as
// the last loaded item, then hands the same tree to the engine through the delegate. The stub
// server side answers at once, and the delegate counts finished syncs so that the benchmark can
// check them.
class Reachable : public Reachability {
  public:
    bool isReachable() const override { return true; }
};

// Logged in; the server copy never changed since this device last loaded it.
class UnchangedServerSide : public ZKAbstractServerSide {
  public:
    using ZKAbstractServerSide::ZKAbstractServerSide;
    bool isLogin() const override { return true; }
    // Calls neither block, so a sync that came this way would get no answer.
    void loadData(LoadedBlock, FailedBlock) override {}
    // Answers before it returns, so no network wait enters the measured time.
    void loadData(LoadedBlock, Block nothingToLoad, FailedBlock) override { nothingToLoad(); }
};

class Counter : public ZKTreeItemNetworkStorageDelegate, public ZKTreeItemNetworkStorageDataSourse {
  public:
    ZKTreeItemPtr root;
    int finished = 0;
    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override { return root; }
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override {}
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override {}
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override { ++finished; }
};

ZKTreeItemPtr designScaleTree() {
    auto root = record("root");
    root->setIsGroup(true);
    ZKTreeItemArray tasks;
    for (int t = 0; t < 10'000; ++t) {
        const std::string number = std::to_string(t);
        auto task = record(std::string("t").append(number));
        task->setText(std::string("task ").append(number));
        task->setIsGroup(true);
        ZKTreeItemArray records;
        for (int r = 0; r < 20; ++r) {
            auto interval = record(task->ID() + 'r' + std::to_string(r));
            // Distinct for each record, as r stays below 100: t = 2, r = 5 gives 1.7e9 + 205.
            interval->setNumber(1.7e9 + t * 100 + r);
            records.push_back(interval);
        }
        task->setChildItems(records);
        tasks.push_back(task);
    }
    root->setChildItems(tasks);
    return root;
}

struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/trellune-bench-XXXXXX";
        folder = mkdtemp(pattern);
        Scheduler::setMain(&scheduler);
        Reachability::setFactory([] { return std::make_unique<Reachable>(); });
        defaults = std::make_unique<UserDefaults>(folder + "/defaults.plist");
        engine = std::make_unique<ZKTreeItemNetworkStorage>(
            folder, *defaults, std::make_unique<UnchangedServerSide>(*defaults), RecordItem::treeItemClass());
        delegate.root = designScaleTree();
        ZKSyncDataCache& cache = engine->syncDataCache();
        cache.setSandboxItem(delegate.root);
        cache.loadSandboxItem();
        // A copy, so that the comparison has two separate trees to walk and not one object against
        // itself.
        cache.setLastLoadedItem(delegate.root->copy(), false);
        cache.loadLastLoadedItem();
        engine->setDelegate(&delegate);
        engine->setDataSource(&delegate);
    }
    ~Fixture() {
        // The engine goes before the folder it was given is removed.
        engine.reset();
        std::filesystem::remove_all(folder);
    }
    // Declared ahead of the engine, as are the defaults and the delegate, so they outlive it.
    IdleScheduler scheduler;
    std::string folder;
    std::unique_ptr<UserDefaults> defaults;
    Counter delegate;
    std::unique_ptr<ZKTreeItemNetworkStorage> engine;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SyncWithNothingToDo(benchmark::State& state) {
    Fixture& f = fixture();
    // The fixture outlives a run and the library may call this function several times, so the
    // count restarts.
    f.delegate.finished = 0;
    for (auto _ : state)
        f.engine->synchronizeNow();
    if (f.delegate.finished != int(state.iterations())) state.SkipWithError("a sync did not finish");
}
BENCHMARK(BM_SyncWithNothingToDo)->Unit(benchmark::kMillisecond);

// One of the two comparisons on its own.
void BM_CompareWithMergeBase(benchmark::State& state) {
    Fixture& f = fixture();
    // Fetched outside the loop to keep it untimed.
    ZKTreeItemPtr base = f.engine->syncDataCache().loadLastLoadedItem();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.delegate.root->hasUserActionAfterBaseVersion(base.get()));
}
BENCHMARK(BM_CompareWithMergeBase)->Unit(benchmark::kMillisecond);

} // namespace
