// Whole syncs of the application's engine at design scale against the tests' peers on 127.0.0.1
// (moto's object store, the fake account service; build with the tests too): a new device's first
// sync, which takes the account's tree, a sync that finds nothing changed, and a sync after one
// local edit, which uploads the tree, and a sync that merges another device's change of 1 % of the
// records, and a sync that takes such a change into a tree holding items. Besides the wall time: the CPU time of the main thread (the loop runs on the benchmark's
// thread), which the UI waits for, its longest stretch (one task of the loop), and the peak
// resident memory during the sync.
#include "bench/support/DesignScaleRoot.h"
#include "bench/support/LoopbackAccount.h"
#include "bench/support/ThreadClock.h"
#include "sync/KTTreeItemNetworkStorage.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "sync/ZKAWSServerSide.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// Resident memory from /proc/self/status ("VmHWM" the peak, "VmRSS" now), in MB.
double residentMB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}

void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One device: its own folder, defaults, secrets, engine and live root.
class Device : public ZKTreeItemNetworkStorageDelegate, public ZKTreeItemNetworkStorageDataSourse {
  public:
    explicit Device(LoopbackAccount& account)
        : loop_(account.loop()), defaults_(folder_.path() + "/defaults.plist"),
          engine_(folder_.path(), defaults_, account.storage(), keyValues_) {
        engine_.setDelegate(this);
        engine_.setDataSource(this);
        account.logIn(engine_);
    }
    ~Device() override {
        engine_.setDelegate(nullptr);
        engine_.setDataSource(nullptr);
    }

    struct Figures {
        double wall = 0, mainThread = 0, longestStretch = 0, peakMB = 0;
    };
    Figures sync() {
        resetPeakResident();
        const double cpu = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        // The loop calls this after each task it runs (and before the first): the CPU between two
        // calls is one task's.
        double longest = 0, last = threadSeconds();
        auto stretches = loop_.waitForBackground([&] {
            const double now = threadSeconds();
            longest = std::max(longest, now - last);
            last = now;
        });
        ended_.clear();
        engine_.synchronizeNow();
        if (!loop_.runUntil([&] { return !ended_.empty(); }, std::chrono::seconds(600)) || ended_ != "finish")
            throw std::runtime_error("the sync did not finish");
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                threadSeconds() - cpu, std::max(longest, threadSeconds() - last), residentMB("VmHWM")};
    }
    std::size_t records() const { return root_->childItems().size(); }
    // One task renamed, announced as the application announces every edit.
    void renameATask(const std::string& title) {
        if (!task_)
            for (const ZKTreeItemPtr& child : root_->tasksList()->tasksContainer()->childItems())
                if ((task_ = std::dynamic_pointer_cast<KTTask>(child))) break;
        if (!task_) throw std::runtime_error("no task to rename");
        task_->setTitle(title);
        engine_.itemDidChange();
    }
    bool holdsWhatHolds(const Device& other) const { return root_->isEqual(*other.root_); }
    void changeOnePercent(std::mt19937& random, const std::string& side) {
        ::changeOnePercent(*root_, random, side);
        engine_.itemDidChange();
    }

    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override { return root_; }
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override {}
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override { ended_ = "fail"; }
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override { ended_ = "finish"; }

  private:
    MainLoop& loop_;
    TemporaryFolder folder_;
    UserDefaults defaults_;
    NullKeyValueStore keyValues_;
    KTTreeItemNetworkStorage engine_;
    std::shared_ptr<KTLocalDataTreeItem> root_ = ZKTreeItem::create<KTLocalDataTreeItem>();
    std::shared_ptr<KTTask> task_;
    std::string ended_;
};

// The peers, and the account holding the design-scale tree as another device uploaded it.
class Account {
  public:
    Account() : defaults_(peers_.home() + "/uploader.plist") {
        peers_.logIn(uploader_);
        bool done = false;
        uploader_.saveData(
            makeDesignScaleRoot()->toNSData().data, 0, [&] { done = true; },
            [](const ZKError& e) { throw std::runtime_error(e.message); });
        if (!peers_.loop().runUntil([&] { return done; }, std::chrono::seconds(300)))
            throw std::runtime_error("no upload");
    }

    std::unique_ptr<Device> newDevice() { return std::make_unique<Device>(peers_); }

  private:
    LoopbackAccount peers_;
    UserDefaults defaults_;
    NullKeyValueStore keyValues_;
    ZKAWSServerSide uploader_{defaults_, peers_.storage(), keyValues_};
};

Account& account() {
    static Account shared;
    return shared;
}

// Each figure over the iterations: the smallest and the median (the run's own spread shows there).
void report(benchmark::State& state, const std::vector<Device::Figures>& runs) {
    auto counters = [&](const std::string& name, double Device::Figures::*figure, double scale) {
        std::vector<double> values;
        for (const Device::Figures& run : runs)
            values.push_back(run.*figure * scale);
        std::sort(values.begin(), values.end());
        state.counters[name + "_min"] = values.front();
        state.counters[name + "_median"] = values[values.size() / 2];
    };
    counters("main_thread_s", &Device::Figures::mainThread, 1);
    counters("longest_stretch_ms", &Device::Figures::longestStretch, 1000);
    counters("peak_resident_MB", &Device::Figures::peakMB, 1);
}

void BM_FirstSyncOfANewDevice(benchmark::State& state) {
    std::vector<Device::Figures> runs;
    for (auto _ : state) {
        auto device = account().newDevice();
        runs.push_back(device->sync());
        state.SetIterationTime(runs.back().wall);
        if (device->records() == 0) throw std::runtime_error("nothing taken");
    }
    report(state, runs);
}
BENCHMARK(BM_FirstSyncOfANewDevice)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_SyncWithNothingChanged(benchmark::State& state) {
    auto device = account().newDevice();
    device->sync();
    std::vector<Device::Figures> runs;
    for (auto _ : state) {
        runs.push_back(device->sync());
        state.SetIterationTime(runs.back().wall);
    }
    report(state, runs);
}
BENCHMARK(BM_SyncWithNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The sync that follows every edit of a signed-in user: the server copy is unchanged, so the tree
// goes up and becomes the merge base.
void BM_SyncAfterOneChange(benchmark::State& state) {
    auto device = account().newDevice();
    device->sync();
    std::vector<Device::Figures> runs;
    for (auto _ : state) {
        device->renameATask("Renamed " + std::to_string(runs.size()));
        runs.push_back(device->sync());
        state.SetIterationTime(runs.back().wall);
    }
    report(state, runs);
}
BENCHMARK(BM_SyncAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Before each of this device's syncs, another device changed 1 % of the tasks and records and
// uploaded them. With an edit of its own (`ownEdit`) this device merges them; with none, and the
// full tree, it takes the other's tree.
void syncAfterAnotherDevicesChange(benchmark::State& state, bool ownEdit) {
    auto device = account().newDevice(), other = account().newDevice();
    device->sync();
    other->sync();
    std::mt19937 random(ownEdit ? 60 : 61);
    std::vector<Device::Figures> runs;
    for (auto _ : state) {
        other->changeOnePercent(random, "other " + std::to_string(runs.size()));
        other->sync();
        if (ownEdit) device->renameATask("Renamed " + std::to_string(runs.size()));
        runs.push_back(device->sync());
        state.SetIterationTime(runs.back().wall);
        if (!ownEdit && !device->holdsWhatHolds(*other)) throw std::runtime_error("the change was not taken");
    }
    report(state, runs);
}

void BM_SyncMergingAnotherDevicesChange(benchmark::State& state) {
    syncAfterAnotherDevicesChange(state, true);
}
BENCHMARK(BM_SyncMergingAnotherDevicesChange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_SyncTakingAnotherDevicesChange(benchmark::State& state) {
    syncAfterAnotherDevicesChange(state, false);
}
BENCHMARK(BM_SyncTakingAnotherDevicesChange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace
