// One 0.5 s refresh of the timer screen and its round button on the tree to design for (10,000
// tasks, 200,000 records) against the same on an empty tree, in the same run: the refresh must not
// grow with the data (at most twice the empty tree's cost). Offscreen Qt.

#include "app/model/LocalDataRootModel.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/foundation/Clock.h"
#include "screens/KTTimerViewController.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"
#include "timer/KTPomodorosContainer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kNow = 1'700'000'000;

// The navigation controller's answers over a persisted root.
class BenchOwner : public KTTimerViewControllerDataSource {
  public:
    explicit BenchOwner(LocalDataRootModel& root) : root_(root) {}
    KTTasksListModel* tasksList() const override { return root_.tasksList(); }
    KTAppSettings* appSettings() const override { return root_.settings(); }
    std::uint64_t timerViewControllerTodayCompletedPomodoros() const override {
        return root_.tasksList()->completedPomodorosCountToday();
    }

  private:
    LocalDataRootModel& root_;
};

// A root with `tasks` tasks (the middle one selected, 8 intervals planned) and `records` completed
// work records, one every 30 minutes up to now, spread over the tasks.
std::unique_ptr<LocalDataRootModel> makeRoot(int tasks, int records) {
    Clock::setFixedNow(kNow);
    auto root = std::make_unique<LocalDataRootModel>();
    KTTasksList& list = *std::static_pointer_cast<KTLocalDataTreeItem>(root->item())->tasksList();
    auto container = list.tasksContainer();
    auto intervals = list.pomodorosContainer();
    root->item()->beginLoading();
    std::vector<std::string> ids;
    for (int i = 0; i < tasks; ++i) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle("Task " + std::to_string(i));
        task->setIsSyncingWithPomodoro(true);
        task->setExpectedIntervals(8);
        container->addChild(task);
        ids.push_back(task->ID());
    }
    for (int i = 0; i < records; ++i) {
        const std::optional<std::string> taskId =
            ids.empty() ? std::nullopt : std::optional(ids[i % ids.size()]);
        intervals->addChild(
            KTPomodorosContainer::pomodoroWith(1500, taskId, kNow - double(records - i) * 1800));
    }
    root->item()->endLoading();
    if (!ids.empty()) list.setSelectedTaskId(ids[ids.size() / 2]);
    return root;
}

void BM_TimerScreenRefresh(benchmark::State& state) {
    auto root = makeRoot(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BenchOwner owner(*root);
    KTTimerViewController screen;
    screen.setDataSource(&owner);
    for (auto _ : state) {
        screen.updateWithSchedule();
        screen.timerButton()->updateContent();
    }
    screen.setDataSource(nullptr);
    Clock::setFixedNow(std::nullopt);
}
BENCHMARK(BM_TimerScreenRefresh)->Args({0, 0})->Args({10'000, 200'000})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    registerStoredClasses();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtScheduler scheduler;
    Scheduler::setMain(&scheduler);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scheduler::setMain(nullptr);
    return 0;
}
