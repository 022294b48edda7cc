// The 0.5 s tick on an interval container at the scale to design for (200,000 records): it reads
// the timer and the last record only, so its cost must not grow with the number of records.

#include "platform/foundation/Clock.h"
#include "settings/KTAppSettings.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosContainerDataSource.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr double kNow = 1'700'000'000;

// The container's parent, as the task list would be.
class BenchTasksList : public ZKTreeItem, public KTPomodorosContainerDataSource {
  public:
    explicit BenchTasksList(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<BenchTasksList>("BenchTasksList", ZKTreeItem::treeItemClass())
                .alwaysGroup()
                .define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    KTAppSettings* pomodorsContainer_appSettings(const KTPomodorosContainer&) override {
        return settings.get();
    }
    std::optional<std::string> pomodorsContainer_selectedTaskID(const KTPomodorosContainer&) override {
        return "task";
    }
    bool pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                          const std::string&) override {
        return true;
    }

    std::shared_ptr<KTAppSettings> settings = create<KTAppSettings>();
};

// A list whose container holds `count` completed work records, one every 30 minutes up to now.
std::shared_ptr<BenchTasksList> makeList(std::int64_t count) {
    Clock::setFixedNow(kNow);
    auto list = ZKTreeItem::create<BenchTasksList>();
    auto container = ZKTreeItem::create<KTPomodorosContainer>();
    list->addChild(container);
    container->beginLoading();
    for (std::int64_t i = 0; i < count; ++i) {
        auto record = KTPomodorosContainer::pomodoroWith(1500, "task", kNow - double(count - i) * 1800);
        container->addChild(record);
    }
    container->endLoading();
    list->beginObservation();
    return list;
}

KTPomodorosContainer& containerOf(const BenchTasksList& list) {
    return static_cast<KTPomodorosContainer&>(*list.totalChildAtIndex(0));
}

void runTicks(benchmark::State& state, bool running) {
    auto list = makeList(state.range(0));
    KTPomodorosContainer& container = containerOf(*list);
    if (running) container.timer()->start();
    for (auto _ : state)
        container.tick();
    Clock::setFixedNow(std::nullopt);
}

// An idle timer: each tick asks the round manager for the next round and configures the timer.
void BM_TickIdle(benchmark::State& state) {
    runTicks(state, false);
}
BENCHMARK(BM_TickIdle)->Arg(1'000)->Arg(200'000);

// A running timer far from its end.
void BM_TickRunning(benchmark::State& state) {
    runTicks(state, true);
}
BENCHMARK(BM_TickRunning)->Arg(1'000)->Arg(200'000);

// Today's count (asked for the notification plan and the status item): a binary search.
void BM_TodaysCount(benchmark::State& state) {
    auto list = makeList(state.range(0));
    KTPomodorosContainer& container = containerOf(*list);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            container.roundManager_numberOfPomodorosCompletedInThisDay(*container.roundManager()));
    Clock::setFixedNow(std::nullopt);
}
BENCHMARK(BM_TodaysCount)->Arg(1'000)->Arg(200'000);

// A tick that completes the running interval and records it (once per interval, not per tick).
void BM_TickRecordingAnInterval(benchmark::State& state) {
    auto list = makeList(state.range(0));
    KTPomodorosContainer& container = containerOf(*list);
    double now = kNow;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::setFixedNow(now += 2000);
        container.timer()->start();
        Clock::setFixedNow(now + 1501);
        state.ResumeTiming();
        container.tick();
    }
    Clock::setFixedNow(std::nullopt);
}
BENCHMARK(BM_TickRecordingAnInterval)->Arg(1'000)->Arg(200'000)->Iterations(200);

} // namespace
