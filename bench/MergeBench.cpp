// The three-way merge of two trees of N records under one container, each side changing 1% of the
// items (values changed, records deleted and added at spread positions). Reports its complexity,
// which must come out as O(N).
#include "tests/model/support/TestItems.h"

#include <benchmark/benchmark.h>
#include <numeric>
#include <random>

namespace {

ZKTreeItemPtr baseTree(std::size_t n) {
    auto container = record("container");
    container->setIsGroup(true);
    ZKTreeItemArray records(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string number = std::to_string(i);
        auto r = record('r' + number);
        r->setNumber(double(i));
        r->setText("record " + number);
        records[i] = std::move(r);
    }
    container->setChildItems(records);
    auto root = record("root");
    root->setIsGroup(true);
    root->addChild(container);
    return root;
}

// One side's 1%: half of it changed values, a quarter deleted records, a quarter new records.
void changeOnePercent(ZKTreeItem& root, std::mt19937& random, const std::string& side) {
    ZKTreeItem& container = *root.childWithId("container");
    const std::size_t n = container.totalChildsCount(), changes = std::max<std::size_t>(4, n / 100);
    std::uniform_int_distribution<std::size_t> position(0, n - 1);
    for (std::size_t i = 0; i < changes / 2; ++i)
        container.totalChildAtIndex(position(random))->setValueForKey(side, "text");
    ZKTreeItemArray deleted;
    for (std::size_t i = 0; i < changes / 4; ++i)
        deleted.push_back(container.totalChildAtIndex(position(random)));
    container.deleteChildsArray(deleted);
    ZKTreeItemArray added;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < changes / 4; ++i) {
        added.push_back(record(side + std::to_string(i)));
        positions.push_back(position(random) * 9 / 10);
    }
    std::sort(positions.begin(), positions.end());
    container.addChildsArrayAtIndexesArray(added, positions);
}

void BM_MergeTreesDifferingInOnePercent(benchmark::State& state) {
    const auto n = std::size_t(state.range(0));
    std::mt19937 random(42);
    const ZKTreeItemPtr base = baseTree(n);
    for (auto _ : state) {
        state.PauseTiming();
        ZKTreeItemPtr version = base->copy(), local = base->copy();
        changeOnePercent(*version, random, "version");
        changeOnePercent(*local, random, "local");
        state.ResumeTiming();
        local->configureTreeItemWithVersionUsingBase(*version, base.get(), ZKTreeItem::mergeOption());
        benchmark::DoNotOptimize(local);
        state.PauseTiming();
        version.reset(), local.reset(); // freeing the trees is not part of the merge
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeTreesDifferingInOnePercent)
    ->RangeMultiplier(2)
    ->Range(25'000, 200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
