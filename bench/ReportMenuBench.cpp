// The reports window's task pop-up over the design-scale tree (10,000 tasks, forty tags) with 1 and
// 20 tags excluded and with none: what the main thread does when the user clicks it after a change.
// "menu": the menu is dropped (as every refresh does) and built again from the window's answers,
// one title at a time. "answers": the report model's menu answers alone (the count and every
// title), each time with the tasks matched against the filter again. Target: under 50 ms each.
// Offscreen Qt.

#include "bench/support/DesignScaleRoot.h"
#include "bench/support/IdleScheduler.h"
#include "controls/ZKPopUpView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "reports/KTReportsWindowController.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"

#include <QApplication>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class BenchOwner : public KTBaseWindowControllerDataSource {
  public:
    std::shared_ptr<KTTasksList> tasksList() override { return root->tasksList(); }
    KTAppSettings* appSettings() override { return root->settings().get(); }

    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot();
};

BenchOwner& owner() {
    static BenchOwner made;
    return made;
}

void excludeTags(HVFilterObject& filter, int count) {
    filter.removeAllTags();
    for (int tag = 0; tag < count; ++tag) filter.addTag("tag" + std::to_string(tag));
}

// Argument: excluded tags.
void BM_TaskMenu(benchmark::State& state) {
    KTReportsWindowController window(owner(), Scheduler::main());
    excludeTags(*window.model().filterObject(), int(state.range(0)));
    ZKPopUpView& popUp = *window.tasksPopUpView();
    for (auto _ : state) {
        popUp.updateContent();
        benchmark::DoNotOptimize(popUp.fileMenu()->actions().size());
    }
    state.counters["entries"] = double(window.model().menuTaskCount());
    excludeTags(*window.model().filterObject(), 0);
}
BENCHMARK(BM_TaskMenu)->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_TaskMenuAnswers(benchmark::State& state) {
    KTReportData report;
    report.setList(owner().root->tasksList().get());
    excludeTags(*report.filterObject(), int(state.range(0)));
    double now = 1'800'000'000;
    for (auto _ : state) {
        // A new minute matches the tasks again, as a change of the tasks or the filter does.
        Clock::setFixedNow(now += 60);
        const std::size_t count = report.menuTaskCount();
        for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(report.menuTitleTaskAtIndex(i));
    }
    excludeTags(*report.filterObject(), 0);
}
BENCHMARK(BM_TaskMenuAnswers)->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    registerStoredClasses();
    // The filter file goes to a private home, never the user's.
    if (Paths::temporary().empty() || setenv("TRELLUNE_HOME", (Paths::temporary() + "/home").c_str(), 1) != 0)
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    IdleScheduler idle;
    Scheduler::setMain(&idle);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scheduler::setMain(nullptr);
    Clock::setFixedNow(std::nullopt);
    return 0;
}
