// The task list screen on seeded lists of 1,000 and 10,000 tasks, in one run: a search run (the
// debounced filter, the rows read again, the view reset and laid out) and scrolling the table by
// one page with the rows painted. Each is printed per task, with the ratio of 10,000 to 1,000,
// which must stay within 1.5 per task for the search and within 1.5 for the page. Offscreen Qt.

#include "app/model/LocalDataRootModel.h"
#include "bench/support/RatioReporter.h"
#include "platform/foundation/Clock.h"
#include "screens/KTTasksViewController.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kNow = 1'700'000'000;

// Deferred work runs when the bench says so: the search's 0.3 s debounce without waiting for it.
class ManualScheduler : public Scheduler {
  public:
    void post(Task task) override { postDelayed(0, std::move(task)); }
    CancelHandle postDelayed(double, Task task) override {
        CancelHandle handle;
        queue_.push_back({std::move(task), handle});
        return handle;
    }
    CancelHandle repeat(double, std::weak_ptr<const void>, Task) override { return {}; }
    void runAll() {
        while (!queue_.empty()) {
            auto due = std::move(queue_);
            queue_.clear();
            for (auto& [task, handle] : due)
                if (!handle.isCancelled()) task();
        }
    }

  private:
    std::vector<std::pair<Task, CancelHandle>> queue_;
};

class BenchOwner : public KTTasksViewDataSource, public KTSettingsWindowOpener {
  public:
    explicit BenchOwner(LocalDataRootModel& root) : root_(root) {}
    KTTasksList* tasksList() override {
        return std::static_pointer_cast<KTLocalDataTreeItem>(root_.item())->tasksList().get();
    }
    KTAppSettings* appSettings() override { return root_.settings(); }
    void openSettingsWithLaunchAction(int) override {}
    void closeSettingsWindow() override {}

  private:
    LocalDataRootModel& root_;
};

std::unique_ptr<LocalDataRootModel> makeRoot(int tasks) {
    Clock::setFixedNow(kNow);
    auto root = std::make_unique<LocalDataRootModel>();
    KTTasksList& list = *std::static_pointer_cast<KTLocalDataTreeItem>(root->item())->tasksList();
    root->item()->beginLoading();
    for (int i = 0; i < tasks; ++i) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle("Task " + std::to_string(i));
        task->setIsSyncingWithPomodoro(true);
        task->setExpectedIntervals(i % 5);
        list.tasksContainer()->addChild(task);
    }
    root->item()->endLoading();
    return root;
}

struct Screen {
    explicit Screen(int tasks) : root(makeRoot(tasks)), owner(*root), screen(owner) {
        screen.resize(320, 480);
        screen.setDataSource(&owner);
        screen.update();
        screen.show();
        QApplication::processEvents();
    }
    ~Screen() { screen.setDataSource(nullptr); }
    std::unique_ptr<LocalDataRootModel> root;
    BenchOwner owner;
    KTTasksViewController screen;
};

ManualScheduler* scheduler = nullptr;

// A search that matches every task, then cleared: both runs filter, reload and lay out all rows.
void BM_SearchRun(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    Screen shown(tasks);
    bool matchAll = true;
    for (auto _ : state) {
        shown.screen.logic().searchTextChanged(matchAll ? "Task" : "");
        scheduler->runAll();
        shown.screen.tableView()->doItemsLayout();
        matchAll = !matchAll;
    }
    if (shown.screen.tableView()->model()->rowCount() < tasks) state.SkipWithError("not every task shown");
}
BENCHMARK(BM_SearchRun)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One page down, painted, from the middle of the list.
void BM_ScrollOnePage(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    Screen shown(tasks);
    QScrollBar* bar = shown.screen.tableView()->verticalScrollBar();
    const int middle = bar->maximum() / 2;
    bool down = true;
    for (auto _ : state) {
        bar->setValue(down ? middle + bar->pageStep() : middle);
        shown.screen.tableView()->viewport()->repaint();
        down = !down;
    }
}
BENCHMARK(BM_ScrollOnePage)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    registerStoredClasses();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ManualScheduler manual;
    scheduler = &manual;
    Scheduler::setMain(&manual);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(1'000, 10'000, RatioReporter::Time::Real,
                           [](const std::string& name, double ratio) {
                               std::printf("%s: 10,000 tasks take %.2fx the time of 1,000 (%.2fx per task)\n",
                                           name.c_str(), ratio, ratio / 10);
                           });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Scheduler::setMain(nullptr);
    Clock::setFixedNow(std::nullopt);
    return 0;
}
