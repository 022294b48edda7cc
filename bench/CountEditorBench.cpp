// The interval-count editor of a task row setting the count as the count field does, with its
// list of intervals folded and shown, in one run: a fresh task raised from 0 to 1,000 and to 9,999
// and lowered back to 0 (the question answered Delete at once), the editor read again after each.
// With the list shown a change must take about what it takes folded; the ratio of 9,999 to 1,000
// is printed for each. Offscreen Qt.

#include "app/model/LocalDataRootModel.h"
#include "bench/support/CountBenchmarks.h"
#include "screens/KTEditePomodorosCount.h"
#include "screens/logic/details/KTIntervalCount.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr double kNow = 1'700'000'000;

struct Editor {
    explicit Editor(bool listShown) {
        task->setTitle("Counted");
        task->setIsSyncingWithPomodoro(true);
        list().tasksContainer()->addChild(task, 0);
        editor = std::make_unique<KTEditePomodorosCount>(
            task->ID(), [this](const std::string& id) { return list().taskByID(id); });
        editor->view()->show();
        if (listShown) editor->datailButton()->click();
        QApplication::processEvents();
    }
    KTTasksList& list() { return *std::static_pointer_cast<KTLocalDataTreeItem>(root.item())->tasksList(); }

    // False, with the run marked failed, when the editor does not show `count` intervals.
    bool setCount(benchmark::State& state, std::uint64_t count) {
        KTIntervalCount::apply(task, count, [this] { editor->reloadView(); });
        if (task->pomodoroesCount() == count && editor->countField()->text().toULongLong() == count)
            return true;
        state.SkipWithError("the count was not set");
        return false;
    }

    LocalDataRootModel root;
    std::shared_ptr<KTTask> task = ZKTreeItem::create<KTTask>();
    std::unique_ptr<KTEditePomodorosCount> editor;
};

void raiseFromZero(benchmark::State& state, bool listShown) {
    Editor shown(listShown);
    const auto count = std::uint64_t(state.range(0));
    for (auto _ : state) {
        if (!shown.setCount(state, count)) break;
        state.PauseTiming();
        if (!shown.setCount(state, 0)) break; // a failed run must not resume its timing
        state.ResumeTiming();
    }
}

void lowerToZero(benchmark::State& state, bool listShown) {
    Editor shown(listShown);
    const auto count = std::uint64_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!shown.setCount(state, count)) break; // a failed run must not resume its timing
        state.ResumeTiming();
        if (!shown.setCount(state, 0)) break;
    }
}

void BM_RaiseCountListFolded(benchmark::State& state) {
    raiseFromZero(state, false);
}
void BM_RaiseCountListShown(benchmark::State& state) {
    raiseFromZero(state, true);
}
void BM_LowerCountListFolded(benchmark::State& state) {
    lowerToZero(state, false);
}
void BM_LowerCountListShown(benchmark::State& state) {
    lowerToZero(state, true);
}
BENCHMARK(BM_RaiseCountListFolded)->Arg(1'000)->Arg(9'999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseCountListShown)->Arg(1'000)->Arg(9'999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerCountListFolded)->Arg(1'000)->Arg(9'999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerCountListShown)->Arg(1'000)->Arg(9'999)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runCountBenchmarks(argc, argv, kNow, "");
}
