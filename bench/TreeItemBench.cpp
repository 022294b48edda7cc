// Tree operations on trees of records grouped by 100 under one root; each reports its complexity,
// which must come out as O(N).
#include "model/ZKTreeItemPlistFile.h"
#include "tests/model/support/TestItems.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

// recordIds lists the ids in the order the records were made, across all groups: record i of group
// g is at g * 100 + i. That holds because only the last group can have fewer than 100.
struct Workload {
    ZKTreeItemPtr root;
    ZKTreeItemArray groups;
    std::vector<std::string> recordIds;
};

// Fills groups of 100 until n records exist: n = 250 gives groups of 100, 100 and 50, and n = 0
// gives a root without groups. Each group gets its records in one batch, and the root then gets
// all groups in one more.
Workload build(std::size_t n) {
    Workload w;
    w.root = record("root");
    w.root->setIsGroup(true);
    std::size_t made = 0;
    while (made < n) {
        auto group = record("g" + std::to_string(w.groups.size()));
        group->setIsGroup(true);
        ZKTreeItemArray records;
        std::vector<std::size_t> positions;
        // Both counters advance together: i restarts in every group and is the position there,
        // while `made` runs on and ends the last group early.
        for (std::size_t i = 0; i < 100 && made < n; ++i, ++made) {
            auto r = ZKTreeItem::create<RecordItem>();
            r->setNeedsReloading(false);
            r->setNumber(double(made));
            w.recordIds.push_back(r->ID());
            records.push_back(std::move(r));
            positions.push_back(i);
        }
        group->addChildsArrayAtIndexesArray(records, positions);
        w.groups.push_back(std::move(group));
    }
    std::vector<std::size_t> positions(w.groups.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    w.root->addChildsArrayAtIndexesArray(w.groups, positions);
    return w;
}

void BM_BatchAdd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(build(state.range(0)));
    state.SetComplexityN(state.range(0));
}

// Here all n children sit under a single parent and are added one by one between beginLoading and
// endLoading. The deep validation and the deletion of all children are timed too, so a change in
// any of them moves the result.
void BM_AddToOneParentWhileLoading(benchmark::State& state) {
    const auto n = std::size_t(state.range(0));
    for (auto _ : state) {
        auto parent = record("flat");
        parent->setIsGroup(true);
        parent->beginLoading();
        for (std::size_t i = 0; i < n; ++i)
            parent->addChild(record("f" + std::to_string(i)));
        parent->endLoading();
        parent->validate(true);
        parent->deleteChildsArray(parent->childItems());
    }
    state.SetComplexityN(state.range(0));
}

void BM_FindEveryRecordById(benchmark::State& state) {
    Workload w = build(state.range(0));
    for (auto _ : state) {
        for (std::size_t g = 0; g < w.groups.size(); ++g)
            for (std::size_t i = 0; i < w.groups[g]->totalChildsCount(); ++i)
                benchmark::DoNotOptimize(w.groups[g]->childWithId(w.recordIds[g * 100 + i]));
    }
    state.SetComplexityN(state.range(0));
}

void BM_CopyAndCompare(benchmark::State& state) {
    Workload w = build(state.range(0));
    for (auto _ : state) {
        auto copy = w.root->copy();
        benchmark::DoNotOptimize(w.root->isEqual(*copy));
    }
    state.SetComplexityN(state.range(0));
}

void BM_ValidateDeep(benchmark::State& state) {
    Workload w = build(state.range(0));
    for (auto _ : state)
        w.root->validate(true);
    state.SetComplexityN(state.range(0));
}

// A stored file whose N children all have the id "dup": loading keeps the ids, and the first
// change afterwards repairs them all. The repair's cost per child must stay flat as N grows.
void BM_FirstAddAfterLoadingChildrenOfOneId(benchmark::State& state) {
    const auto n = std::size_t(state.range(0));
    // mkdtemp writes the final name over the six X's, so this must be a modifiable array and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/trellune-bench-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    {
        // Written as a dictionary: adding children keeps one per id.
        auto root = record("root");
        root->setIsGroup(true);
        root->addChild(record("dup"));
        Value::Dictionary dictionary = ZKTreeItemDictionary::toDictionary(*root);
        Value::Array& children = dictionary["children"].mutableArray();
        // Repeats the one stored child until there are n entries, all with the id "dup".
        children.resize(n, children.front());
        PlistFile::saveToPLISTFile(Value(std::move(dictionary)), "dups", folder);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The repair happens on the first change only, so every pass needs a freshly loaded root.
        // Loading and releasing it are kept out of the time, which leaves just the addChild.
        ZKTreeItemPtr root = ZKTreeItemPlistFile::itemWithFileName<RecordItem>("dups", folder);
        state.ResumeTiming();
        root->addChild(record("new"));
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    // The rate is n times the iterations per second, and inverting it gives seconds per child: 20
    // ms a pass at 10,000 children shows as 2 microseconds.
    state.counters["perChild"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

} // namespace

// Complexity() without an argument lets the library choose the best fitting curve. Between its two
// ends the range takes powers of two, so the sizes are 25,000, 32,768, 65,536, 131,072 and
// 200,000.
#define TREE_BENCH(fn)                                                                                       \
    BENCHMARK(fn)->RangeMultiplier(2)->Range(25'000, 200'000)->Unit(benchmark::kMillisecond)->Complexity()
TREE_BENCH(BM_BatchAdd);
TREE_BENCH(BM_AddToOneParentWhileLoading);
TREE_BENCH(BM_FindEveryRecordById);
TREE_BENCH(BM_CopyAndCompare);
TREE_BENCH(BM_ValidateDeep);
// The fit is fixed to linear here, so growth that is not linear shows up as a larger error of the
// fit and as a rising perChild.
BENCHMARK(BM_FirstAddAfterLoadingChildrenOfOneId)
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
