// The reports window's task pop-up over the design-scale tree (10,000 tasks, forty tags) with 1 and
// 20 tags excluded and with none: what the main thread does when the user clicks it after a change.
// "menu": the pop-up is refreshed (as every change does), then its drop list opens and draws the
// rows in sight, asking the window for their titles alone; with a second argument of 1, each time
// in a new minute, so that the tasks are matched against the filter again first. "answers": the report model's menu
// answers alone (the count and every title), each time with the tasks matched against the filter
// again. Target: under 50 ms each. Offscreen Qt.

#include "bench/support/DesignScaleRoot.h"
#include "bench/support/IdleScheduler.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "reports/KTReportsWindowController.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"

#include <QApplication>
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

// Arguments: excluded tags; whether each opening comes in a new minute.
void BM_TaskMenu(benchmark::State& state) {
    KTReportsWindowController window(owner(), Scheduler::main());
    excludeTags(*window.model().filterObject(), int(state.range(0)));
    ZKPopUpView& popUp = *window.tasksPopUpView();
    double now = 1'800'000'000;
    for (auto _ : state) {
        if (state.range(1)) Clock::setFixedNow(now += 60);
        popUp.updateContent();
        popUp.showDropList();
        benchmark::DoNotOptimize(popUp.dropList()->grab());
        popUp.dropList()->hide();
    }
    state.counters["entries"] = double(window.model().menuTaskCount());
    excludeTags(*window.model().filterObject(), 0);
    Clock::setFixedNow(std::nullopt);
}
BENCHMARK(BM_TaskMenu)->ArgsProduct({{0, 1, 20}, {0, 1}})->Unit(benchmark::kMillisecond);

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
