// The interval-chain merge at the scale to design for (200,000 records), in the two cases that
// move many records at once: a new device's first merge (empty base, the account's history as the
// version, one record of its own) and a merge after the other device deleted every tenth record.
// Reports the complexity, which must come out as O(N) or O(N log N).
#include "platform/foundation/Clock.h"
#include "timer/KTPomodorosContainer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr double kNow = 1'700'000'000;
// Runs of four work intervals and their breaks, back to back, one run every six hours.
constexpr std::size_t kRunLength = 8;

std::shared_ptr<KTPomodoro> makeRecord(const std::string& id, const std::string& link, double start,
                                       bool isRest) {
    auto pomodoro = ZKTreeItem::create<KTPomodoro>();
    pomodoro->setID(id);
    pomodoro->setParentPomodoroID(link);
    pomodoro->setStartTimeStamp(start);
    pomodoro->setCommonTimeInterval(isRest ? 300 : 1500);
    pomodoro->setIsRest(isRest);
    pomodoro->setCompletionState(3);
    pomodoro->setParentTaskID("task");
    return pomodoro;
}

// `count` records in chained runs ending before now.
std::shared_ptr<KTPomodorosContainer> history(std::size_t count) {
    auto container = ZKTreeItem::create<KTPomodorosContainer>();
    ZKTreeItemArray records;
    records.reserve(count);
    const double first = kNow - 6 * 3600.0 * double(count / kRunLength + 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t run = i / kRunLength, at = i % kRunLength;
        const double start = first + 6 * 3600.0 * double(run) + 1800.0 * double(at / 2) + (at % 2 ? 1500 : 0);
        const std::string link = at == 0 ? "run" + std::to_string(run) : "r" + std::to_string(i - 1);
        records.push_back(makeRecord("r" + std::to_string(i), link, start, at % 2 != 0));
    }
    container->setChildItems(records);
    container->configureChildsIdsArray();
    return container;
}

// A record made on one device only, so that its container changed by more than automatic progress.
void addOwnRecord(KTPomodorosContainer& container, const std::string& side) {
    container.addChild(makeRecord(side, side + " run", kNow - 1800, false));
    container.configureChildsIdsArray();
}

void merge(KTPomodorosContainer& base, KTPomodorosContainer& version, KTPomodorosContainer& local) {
    local.configureTreeItemWithVersionUsingBase(version, &base, ZKTreeItemMergeOption::KeepLocal);
}

void BM_FirstMergeOfANewDevice(benchmark::State& state) {
    Clock::setFixedNow(kNow);
    const auto n = std::size_t(state.range(0));
    const auto account = history(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto base = ZKTreeItem::create<KTPomodorosContainer>();
        auto version = std::static_pointer_cast<KTPomodorosContainer>(account->copy());
        auto local = ZKTreeItem::create<KTPomodorosContainer>();
        addOwnRecord(*local, "local");
        state.ResumeTiming();
        merge(*base, *version, *local);
        state.PauseTiming();
        if (local->totalChildsCount() != n + 1) state.SkipWithError("records lost");
        base.reset(), version.reset(), local.reset(); // freeing is not part of the merge
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_MergeAfterTheOtherDeviceDeletedATenth(benchmark::State& state) {
    Clock::setFixedNow(kNow);
    const auto n = std::size_t(state.range(0));
    const auto account = history(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto base = std::static_pointer_cast<KTPomodorosContainer>(account->copy());
        auto version = std::static_pointer_cast<KTPomodorosContainer>(account->copy());
        auto local = std::static_pointer_cast<KTPomodorosContainer>(account->copy());
        ZKTreeItemArray deleted;
        for (std::size_t i = 0; i < n; i += 10)
            deleted.push_back(version->totalChildAtIndex(i));
        version->deleteChildsArray(deleted);
        addOwnRecord(*version, "version");
        addOwnRecord(*local, "local");
        state.ResumeTiming();
        merge(*base, *version, *local);
        state.PauseTiming();
        base.reset(), version.reset(), local.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void scales(benchmark::internal::Benchmark* b) {
    for (std::int64_t n : {16'000, 32'000, 64'000, 200'000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1)->Complexity(benchmark::oAuto);
}
BENCHMARK(BM_FirstMergeOfANewDevice)->Apply(scales);
BENCHMARK(BM_MergeAfterTheOtherDeviceDeletedATenth)->Apply(scales);

} // namespace
