// The reports window over the design-scale tree (10,000 tasks, forty tags) with 1 and 20 tags
// excluded and with none: what the main thread does when the user clicks its task pop-up after a
// change, and the window's look after an edit of the tasks.
// "menu": the pop-up is refreshed (as every change does), then its drop list opens and draws the
// rows in sight, asking the window for their titles alone; with a second argument of 1, each time
// in a new minute, so that the tasks are matched against the filter again first. "answers": the report model's menu
// answers alone (the count and every title), each time with the tasks matched against the filter
// again. "edit": one edit of a task (each time another one) or a new record, then the window's
// half-second look at the model, which rebuilds what the edit changed. Target: under 50 ms each.
// Offscreen Qt.

#include "bench/support/DesignScaleRoot.h"
#include "bench/support/IdleScheduler.h"
#include "bench/support/ThreadClock.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpView.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "reports/KTReportsWindowController.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchOwner : public KTBaseWindowControllerDataSource {
  public:
    // Observed, as the app's live tree is: its edits reach the task list and the report.
    BenchOwner() { root->beginObservation(); }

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

// Keeps what the window posts, so that each task runs as a turn of the loop of its own.
class TurnScheduler : public IdleScheduler {
  public:
    void post(Task task) override { posted.push_back(std::move(task)); }
    std::deque<Task> posted;
};

enum Edit { Flag, Note, Title, Record };
const char* const kEdits[] = {"flag", "note", "title", "record"};

// Arguments: excluded tags; the period's index (3 this week, 7 this year, 8 all data); the edit.
// The time is the look and what it posts; "rebuilds" per edit (a rebuild makes new bars); "longest
// ms", the longest turn of the loop among them, and "edit longest ms", the longest edit itself, in
// CPU time of the main thread.
void BM_EditWithTheWindowOpen(benchmark::State& state) {
    KTLocalDataTreeItem& root = *owner().root;
    const auto records = root.tasksList()->pomodorosContainer();
    double now = static_cast<const KTPomodoro&>(*records->totalLastObject()).startTimeStamp() + 3600;
    Clock::setFixedNow(now);
    TurnScheduler turns;
    KTReportsWindowController window(owner(), turns);
    excludeTags(*window.model().filterObject(), int(state.range(0)));
    ZKPopUpView& period = *window.popUpView();
    period.setIndexOfSelectElement(state.range(1));
    period.delegate()->popUpViewDidSelectElementWithIndex(&period, state.range(1));
    const auto edit = Edit(state.range(2));
    const char* const periods[] = {"", "", "", "this week", "", "", "", "this year", "all data"};
    state.SetLabel(std::string(kEdits[edit]) + ", " + periods[state.range(1)]);
    std::vector<std::shared_ptr<KTTask>> tasks;
    for (const auto& task : root.tasksList()->tasksContainer()->allTasksArray())
        if (!task->isDefaultTask()) tasks.push_back(task);
    // A rebuild makes new bars; the old ones are held weakly, so that no new one takes their place.
    const auto firstBar = [&] { return window.model().barObjects().front().timeInterval; };
    std::size_t next = 0;
    double rebuilds = 0, longest = 0, longestEdit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KTTask& task = *tasks[next++ % tasks.size()];
        const double editStart = threadSeconds();
        switch (edit) {
        case Flag: task.setIsImportant(!task.isImportant()); break;
        case Note: task.setNote(task.note().value_or("") + "."); break;
        case Title: task.setTitle(task.title() + "."); break;
        case Record:
            Clock::setFixedNow(now += 60);
            records->addPomodoro(KTPomodorosContainer::pomodoroWith(50, task.ID(), now - 55));
            break;
        }
        longestEdit = std::max(longestEdit, threadSeconds() - editStart);
        const std::weak_ptr<ZKTimeInterval> before = firstBar();
        state.ResumeTiming();
        const double start = threadSeconds();
        window.updateFromModel();
        longest = std::max(longest, threadSeconds() - start);
        while (!turns.posted.empty()) {
            const Scheduler::Task task = std::move(turns.posted.front());
            turns.posted.pop_front();
            const double turn = threadSeconds();
            task();
            longest = std::max(longest, threadSeconds() - turn);
        }
        if (before.lock() != firstBar()) ++rebuilds;
    }
    state.counters["rebuilds"] = benchmark::Counter(rebuilds, benchmark::Counter::kAvgIterations);
    state.counters["longest ms"] = longest * 1000;
    state.counters["edit longest ms"] = longestEdit * 1000;
    excludeTags(*window.model().filterObject(), 0);
    Clock::setFixedNow(std::nullopt);
}
BENCHMARK(BM_EditWithTheWindowOpen)
    ->ArgsProduct({{0, 1, 20}, {3, 7, 8}, {Flag, Note, Title, Record}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
