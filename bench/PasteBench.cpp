// Pasting many lines into the task list: the cost must grow with the lines pasted, not with their
// square (5,000 lines at most ten times 500).

#include "bench/support/IdleScheduler.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/Paths.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTasksList.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

class Clipboard : public Pasteboard {
  public:
    std::optional<std::string> string() const override { return text; }
    std::string text;
};

class Root : public KTTasksListCallBack {
  public:
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
};

void BM_PasteLines(benchmark::State& state) {
    // The filter object is read from and saved to the documents folder.
    setenv("TRELLUNE_HOME", Paths::temporary().c_str(), 1);
    IdleScheduler scheduler;
    Scheduler::setMain(&scheduler);
    Clipboard clipboard;
    Pasteboard::setShared(&clipboard);
    for (long line = 0; line < state.range(0); ++line)
        clipboard.text += "Pasted task " + std::to_string(line) + "\n";
    Root root;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = ZKTreeItem::create<KTTasksList>();
        list->setCallBack(&root);
        list->beginObservation();
        list->tasksContainer()->loadOrCreateFilterObject();
        state.ResumeTiming();
        list->paste();
        benchmark::DoNotOptimize(list->tasksContainer()->filteredActiveTasksArray().size());
        state.PauseTiming();
        list->setCallBack(nullptr);
        list.reset();
        state.ResumeTiming();
    }
    Pasteboard::setShared(nullptr);
    Scheduler::setMain(nullptr);
}
BENCHMARK(BM_PasteLines)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
