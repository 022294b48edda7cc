// Saving and loading the real persisted root at the scale to design for (10,000 tasks, 200,000
// recorded intervals, seeded), the way the application does, beside Python's plistlib reading and
// writing the same file in the same run. The plistlib figures are plistlib's own time, measured by
// the Python process (its start-up left out) and reported as manual time.

#include "HVAppSettings.h"
#include "KTLocalDataTreeItem.h"
#include "KTTasksList.h"
#include "Paths.h"
#include "PlistFile.h"
#include "ZKTreeItemDictionary.h"
#include "ZKTreeItemPlistFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kTasks = 10'000;
constexpr int kRecords = 200'000;
constexpr std::uint32_t kSeed = 20261214;
constexpr const char* kFileName = "bench-root";

std::shared_ptr<KTLocalDataTreeItem> makeRoot() {
    std::mt19937 random(kSeed);
    auto uniform = [&random](int below) { return int(random() % std::uint32_t(below)); };
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    const auto list = root->tasksList();
    const auto& tasks = list->tasksContainer();
    ZKTreeItemArray taskItems;
    std::vector<std::size_t> taskPositions;
    const double start = 1.6e9;
    for (int t = 0; t < kTasks; ++t) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setNeedsReloading(false);
        task->setTitle("Task " + std::to_string(t) + " of project " + std::to_string(uniform(200)));
        if (uniform(3) == 0) task->setNote("Notes on task " + std::to_string(t));
        task->setIsSyncingWithPomodoro(true);
        task->setType(uniform(5));
        if (uniform(2) == 0) task->setDueDate(start + uniform(3 * 365) * 86400.0);
        if (uniform(4) == 0) task->setCompletionState(3);
        task->setExpectedIntervals(uniform(10));
        taskItems.push_back(task);
        taskPositions.push_back(std::size_t(t));
    }
    tasks->addChildsArrayAtIndexesArray(taskItems, taskPositions);

    ZKTreeItemArray records;
    std::vector<std::size_t> recordPositions;
    double time = start;
    std::string chain;
    for (int r = 0; r < kRecords; ++r) {
        const double length = 1500 + uniform(300);
        auto record =
            KTPomodorosContainer::pomodoroWith(length, taskItems[std::size_t(uniform(kTasks))]->ID(), time);
        record->setCompletionState(uniform(8) == 0 ? 4 : 3);
        if (chain.empty() || uniform(4) == 0) chain = record->ID();
        record->setParentPomodoroID(chain);
        time += length + 60 + uniform(7200);
        records.push_back(record);
        recordPositions.push_back(std::size_t(r));
    }
    list->pomodorosContainer()->addChildsArrayAtIndexesArray(records, recordPositions);
    return root;
}

const std::shared_ptr<KTLocalDataTreeItem>& sharedRoot() {
    static const std::shared_ptr<KTLocalDataTreeItem> root = makeRoot();
    return root;
}

std::string folder() {
    return Paths::temporary();
}

std::string filePath() {
    return PlistFile::plistFullPathWithPath(folder(), kFileName);
}

void ensureFile() {
    static const bool saved = !ZKTreeItemPlistFile::saveToFile(*sharedRoot(), kFileName, folder());
    if (!saved) std::abort();
}

// plistlib's own seconds for one load of the file, or for one binary dump of what it loaded; negative
// when Python failed.
double plistlibSeconds(bool dump) {
    const std::string script =
        "import plistlib, sys, time\n"
        "path, dump = sys.argv[1], sys.argv[2] == 'dump'\n"
        "with open(path, 'rb') as f: data = f.read()\n"
        "t = time.perf_counter(); value = plistlib.loads(data); loaded = time.perf_counter() - t\n"
        "if dump:\n"
        "    t = time.perf_counter(); plistlib.dumps(value, fmt=plistlib.FMT_BINARY)\n"
        "    loaded = time.perf_counter() - t\n"
        "print(loaded)\n";
    const std::string scriptPath = folder() + "/bench-plistlib.py";
    if (std::FILE* file = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), file);
        std::fclose(file);
    }
    const std::string command =
        "python3 '" + scriptPath + "' '" + filePath() + "' " + (dump ? "dump" : "load");
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    return pclose(pipe) == 0 ? seconds : -1;
}

void reportFileSize(benchmark::State& state) {
    if (std::FILE* file = std::fopen(filePath().c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["MB"] = double(std::ftell(file)) / 1e6;
        std::fclose(file);
    }
}

void BM_SaveRoot(benchmark::State& state) {
    sharedRoot(); // built once, outside the timing
    for (auto _ : state)
        if (ZKTreeItemPlistFile::saveToFile(*sharedRoot(), kFileName, folder()))
            state.SkipWithError("write failed");
    reportFileSize(state);
}

// As the local cache loads it: the file's dictionary, then a new root of the application's class.
void BM_LoadRoot(benchmark::State& state) {
    ensureFile();
    for (auto _ : state) {
        PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(kFileName, folder());
        if (!read.value) {
            state.SkipWithError("read failed");
            break;
        }
        auto root = ZKTreeItemDictionary::itemWithDictionary(
            *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            KTLocalDataTreeItem::treeItemClass());
        auto loaded = std::dynamic_pointer_cast<KTLocalDataTreeItem>(root);
        if (!loaded || loaded->tasksList()->pomodorosContainer()->totalChildsCount() != kRecords)
            state.SkipWithError("bad tree");
    }
    reportFileSize(state);
}

// The two halves of each figure: the tree to its dictionary, and a parsed dictionary to a new root.
void BM_RootToDictionary(benchmark::State& state) {
    sharedRoot();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZKTreeItemDictionary::toDictionary(*sharedRoot()));
}

void BM_RootFromDictionary(benchmark::State& state) {
    ensureFile();
    const PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(kFileName, folder());
    if (!read.value) state.SkipWithError("read failed");
    for (auto _ : state)
        if (read.value)
            benchmark::DoNotOptimize(ZKTreeItemDictionary::itemWithDictionary(
                *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                KTLocalDataTreeItem::treeItemClass()));
}

void runPlistlib(benchmark::State& state, bool dump) {
    ensureFile();
    for (auto _ : state) {
        const double seconds = plistlibSeconds(dump);
        if (seconds < 0) {
            state.SkipWithError("python3 with plistlib failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_PlistlibLoad(benchmark::State& state) {
    runPlistlib(state, false);
}

void BM_PlistlibSave(benchmark::State& state) {
    runPlistlib(state, true);
}

} // namespace

BENCHMARK(BM_SaveRoot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlistlibSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_LoadRoot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlistlibLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_RootToDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RootFromDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
