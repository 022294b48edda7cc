// Saving and loading the real persisted root at the scale to design for (the seeded design-scale
// tree: 10,000 tasks, 200,000 recorded intervals) and at 1/8, 1/4 and 1/2 of it, the way the
// application does, beside the codec alone on the same file and Python's plistlib reading and
// writing it in the same run; and the sync's merge of two changed copies of the tree and the copy
// of the live tree it works on. The plistlib
// figures are plistlib's own CPU time, measured by the Python process (its start-up left out) and
// reported as manual time, so that a busy machine slows neither side's figure.

#include "bench/support/DesignScaleRoot.h"
#include "model/PlistFile.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "model/ZKTreeItemSnapshotRead.h"
#include "model/ZKTreeItemTakeOver.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tests/model/merge/oracle/TreeMergeOracle.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

namespace {

// Each bench's argument divides the full scale.
DesignScale scaleOf(const benchmark::State& state) {
    return DesignScale::fraction(int(state.range(0)));
}

const std::shared_ptr<KTLocalDataTreeItem>& sharedRoot(const DesignScale& scale) {
    static std::map<int, std::shared_ptr<KTLocalDataTreeItem>> roots;
    auto& root = roots[scale.records];
    if (!root) root = makeDesignScaleRoot(scale);
    return root;
}

std::string folder() {
    return Paths::temporary();
}

std::string fileName(const DesignScale& scale) {
    return "bench-root-" + std::to_string(scale.records);
}

std::string filePath(const DesignScale& scale) {
    return PlistFile::plistFullPathWithPath(folder(), fileName(scale));
}

// The tree's file, written once per scale.
void ensureFile(const DesignScale& scale) {
    static std::map<int, bool> saved;
    if (saved[scale.records]) return;
    if (ZKTreeItemPlistFile::saveToFile(*sharedRoot(scale), fileName(scale), folder())) std::abort();
    saved[scale.records] = true;
}

Value readDictionary(const DesignScale& scale) {
    ensureFile(scale);
    PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(fileName(scale), folder());
    if (!read.value) std::abort();
    return std::move(*read.value);
}

// plistlib's own CPU seconds for one load of the file, or for one binary dump of what it loaded;
// negative when Python failed.
double plistlibSeconds(const DesignScale& scale, bool dump) {
    const std::string script =
        "import plistlib, sys, time\n"
        "path, dump = sys.argv[1], sys.argv[2] == 'dump'\n"
        "with open(path, 'rb') as f: data = f.read()\n"
        "t = time.process_time(); value = plistlib.loads(data); loaded = time.process_time() - t\n"
        "if dump:\n"
        "    t = time.process_time(); plistlib.dumps(value, fmt=plistlib.FMT_BINARY)\n"
        "    loaded = time.process_time() - t\n"
        "print(loaded)\n";
    const std::string scriptPath = folder() + "/bench-plistlib.py";
    if (std::FILE* file = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), file);
        std::fclose(file);
    }
    const std::string command =
        "python3 '" + scriptPath + "' '" + filePath(scale) + "' " + (dump ? "dump" : "load");
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    return pclose(pipe) == 0 ? seconds : -1;
}

void finish(benchmark::State& state, const DesignScale& scale) {
    state.SetComplexityN(scale.records);
    if (std::FILE* file = std::fopen(filePath(scale).c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["MB"] = double(std::ftell(file)) / 1e6;
        std::fclose(file);
    }
}

void BM_SaveRoot(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const auto& root = sharedRoot(scale); // built once, outside the timing
    for (auto _ : state)
        if (ZKTreeItemPlistFile::saveToFile(*root, fileName(scale), folder()))
            state.SkipWithError("write failed");
    // The saved file must hold the dictionary path's bytes.
    if (ZKTreeItemDictionary::toBinaryPropertyList(*root).bytes !=
        PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(*root))).bytes)
        state.SkipWithError("streamed bytes differ");
    finish(state, scale);
}

// The save as it was before it streamed, for the before/after figures: the tree to its dictionary,
// then the dictionary encoded and written.
void BM_SaveRootThroughDictionary(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const auto& root = sharedRoot(scale);
    for (auto _ : state)
        if (PlistFile::saveToPLISTFile(Value(ZKTreeItemDictionary::toDictionary(*root)), fileName(scale),
                                       folder()))
            state.SkipWithError("write failed");
    finish(state, scale);
}

bool isWholeRoot(const ZKTreeItemPtr& root, const DesignScale& scale) {
    auto loaded = std::dynamic_pointer_cast<KTLocalDataTreeItem>(root);
    return loaded && loaded->tasksList()->pomodorosContainer()->totalChildsCount() == std::size_t(scale.records);
}

// As the local cache loads it: items read straight from the file into a new root of the
// application's class.
void BM_LoadRoot(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    ensureFile(scale);
    for (auto _ : state)
        if (!isWholeRoot(
                ZKTreeItemPlistFile::readItem(fileName(scale), folder(), KTLocalDataTreeItem::treeItemClass()).item,
                scale))
            state.SkipWithError("bad tree");
    finish(state, scale);
}

// A tick recording the running interval, the first add to the tree after a load: the tree read and
// prepared as the cache does on its queue, then taken over by a live root as at the start.
void BM_FirstRecordAfterALoad(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    ensureFile(scale);
    double now = 2'000'000'000; // after every seeded record
    for (auto _ : state) {
        state.PauseTiming();
        ZKTreeItemPtr read =
            ZKTreeItemPlistFile::readItem(fileName(scale), folder(), KTLocalDataTreeItem::treeItemClass()).item;
        if (!isWholeRoot(read, scale)) {
            state.SkipWithError("bad tree");
            break;
        }
        ZKTreeItemTakeOver::prepare(*read);
        auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
        ZKTreeItemTakeOver::takeOverTree(*live, *read);
        read.reset();
        KTPomodorosContainer& container = *live->tasksList()->pomodorosContainer();
        Clock::setFixedNow(now += 100'000);
        container.timer()->start();
        Clock::setFixedNow(now + container.timer()->duration() + 1);
        const std::size_t before = container.totalChildsCount();
        state.ResumeTiming();
        container.tick();
        state.PauseTiming();
        if (container.totalChildsCount() != before + 1) state.SkipWithError("no interval recorded");
        live.reset(); // freed untimed
        state.ResumeTiming();
    }
    Clock::setFixedNow(std::nullopt);
    finish(state, scale);
}

// The load as it was before it streamed, for the before/after figures: the file's dictionary,
// then the root built from it.
void BM_LoadRootThroughDictionary(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    ensureFile(scale);
    for (auto _ : state) {
        PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(fileName(scale), folder());
        if (!read.value) {
            state.SkipWithError("read failed");
            break;
        }
        if (!isWholeRoot(ZKTreeItemDictionary::itemWithDictionary(
                             *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                             KTLocalDataTreeItem::treeItemClass()),
                         scale))
            state.SkipWithError("bad tree");
    }
    finish(state, scale);
}

// The codec alone on the same file: its bytes to a dictionary, and that dictionary to bytes.
void BM_CodecParse(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    ensureFile(scale);
    std::FILE* file = std::fopen(filePath(scale).c_str(), "rb");
    std::string bytes;
    if (file) {
        std::fseek(file, 0, SEEK_END);
        bytes.resize(std::size_t(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
        std::fclose(file);
    }
    for (auto _ : state)
        if (!PropertyList::parse(bytes).value) state.SkipWithError("parse failed");
    finish(state, scale);
}

void BM_CodecEncode(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const Value dictionary = readDictionary(scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyList::encodeBinary(dictionary));
    finish(state, scale);
}

// The two halves of the tree's own share: the tree to its dictionary, a parsed dictionary to a root.
void BM_RootToDictionary(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const auto& root = sharedRoot(scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZKTreeItemDictionary::toDictionary(*root));
    finish(state, scale);
}

// A copy of the tree: what a save could hand to a worker in place of the dictionary.
void BM_CopyRoot(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const auto& root = sharedRoot(scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(root->copy());
    finish(state, scale);
}

// The first snapshot of a tree, as the cache builds it with the read.
void BM_SnapshotRoot(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    for (auto _ : state) {
        state.PauseTiming();
        ZKTreeItemPtr tree = sharedRoot(scale)->copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tree->snapshot());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    finish(state, scale);
}

// What a save or share after one change does on the main thread instead of BM_CopyRoot: one
// record edited, then the snapshot that rebuilds the path to it. On a copy, so that the shared
// tree keeps no snapshot for the other benches.
void BM_SnapshotAfterOneChange(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const auto root = std::static_pointer_cast<KTLocalDataTreeItem>(sharedRoot(scale)->copy());
    root->snapshot();
    KTPomodorosContainer& records = *root->tasksList()->pomodorosContainer();
    auto& record = static_cast<KTPomodoro&>(*records.totalChildAtIndex(records.totalChildsCount() / 2));
    for (auto _ : state) {
        record.setCommonTimeInterval(record.commonTimeInterval() + 1);
        benchmark::DoNotOptimize(root->snapshot());
    }
    finish(state, scale);
}

// The tree apart that a merge works on, made on the cache's queue from the live tree's snapshot
// (a copy's, so that the shared tree keeps none): from the nodes, or encoded and read back.
template <class Make> void runRootApart(benchmark::State& state, Make make) {
    const DesignScale scale = scaleOf(state);
    const ZKTreeItemSnapshot::Ptr snapshot = sharedRoot(scale)->copy()->snapshot();
    for (auto _ : state) {
        ZKTreeItemPtr tree = make(*snapshot);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    finish(state, scale);
}

void BM_RootApartFromSnapshot(benchmark::State& state) {
    runRootApart(state, [](const ZKTreeItemSnapshot& snapshot) {
        return ZKTreeItemSnapshotRead::itemWithSnapshot(
            snapshot, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            KTLocalDataTreeItem::treeItemClass());
    });
}

void BM_RootApartThroughBytes(benchmark::State& state) {
    runRootApart(state, [](const ZKTreeItemSnapshot& snapshot) {
        return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
                   ZKTreeItemDictionary::toBinaryPropertyList(snapshot).bytes,
                   ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                   KTLocalDataTreeItem::treeItemClass())
            .item;
    });
}

void BM_RootFromDictionary(benchmark::State& state) {
    const DesignScale scale = scaleOf(state);
    const Value dictionary = readDictionary(scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZKTreeItemDictionary::itemWithDictionary(
            dictionary, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            KTLocalDataTreeItem::treeItemClass()));
    finish(state, scale);
}

// The sync's three-way merge: two copies of the tree, each changed in 1%, merged into the local one.
template <class Merge> void runMergeRoot(benchmark::State& state, Merge merge) {
    const DesignScale scale = scaleOf(state);
    const auto& base = sharedRoot(scale);
    std::mt19937 random(42);
    for (auto _ : state) {
        state.PauseTiming();
        ZKTreeItemPtr version = base->copy(), local = base->copy();
        changeOnePercent(static_cast<KTLocalDataTreeItem&>(*version), random, "version");
        changeOnePercent(static_cast<KTLocalDataTreeItem&>(*local), random, "local");
        state.ResumeTiming();
        merge(*local, *version, *base);
        state.PauseTiming();
        version.reset(), local.reset(); // freeing the trees is not part of the merge
        state.ResumeTiming();
    }
    finish(state, scale);
}

void BM_MergeRoot(benchmark::State& state) {
    runMergeRoot(state, [](ZKTreeItem& local, ZKTreeItem& version, ZKTreeItem& base) {
        local.configureTreeItemWithVersionUsingBase(version, &base, ZKTreeItem::mergeOption());
    });
}

// The same merge as it was before it skipped unchanged items, from the tests' oracle.
void BM_MergeRootOracle(benchmark::State& state) {
    runMergeRoot(state, [](ZKTreeItem& local, ZKTreeItem& version, ZKTreeItem& base) {
        oracleTreeMerge(local, version, &base, ZKTreeItem::mergeOption());
    });
}

void runPlistlib(benchmark::State& state, bool dump) {
    const DesignScale scale = scaleOf(state);
    ensureFile(scale);
    for (auto _ : state) {
        const double seconds = plistlibSeconds(scale, dump);
        if (seconds < 0) {
            state.SkipWithError("python3 with plistlib failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    finish(state, scale);
}

void BM_PlistlibLoad(benchmark::State& state) {
    runPlistlib(state, false);
}

void BM_PlistlibSave(benchmark::State& state) {
    runPlistlib(state, true);
}

// 1/8, 1/4, 1/2 and the full scale, with the fitted complexity in the number of records.
void scales(benchmark::internal::Benchmark* bench) {
    bench->Arg(8)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();
}

} // namespace

BENCHMARK(BM_CodecEncode)->Apply(scales);
BENCHMARK(BM_SaveRoot)->Apply(scales);
BENCHMARK(BM_SaveRootThroughDictionary)->Apply(scales);
BENCHMARK(BM_RootToDictionary)->Apply(scales);
BENCHMARK(BM_CopyRoot)->Apply(scales);
BENCHMARK(BM_SnapshotRoot)->Apply(scales);
BENCHMARK(BM_SnapshotAfterOneChange)->Apply(scales);
BENCHMARK(BM_PlistlibSave)->Apply(scales)->UseManualTime();
BENCHMARK(BM_CodecParse)->Apply(scales);
BENCHMARK(BM_LoadRoot)->Apply(scales);
BENCHMARK(BM_LoadRootThroughDictionary)->Apply(scales);
BENCHMARK(BM_FirstRecordAfterALoad)->Apply(scales);
BENCHMARK(BM_RootFromDictionary)->Apply(scales);
BENCHMARK(BM_RootApartFromSnapshot)->Apply(scales);
BENCHMARK(BM_RootApartThroughBytes)->Apply(scales);
BENCHMARK(BM_PlistlibLoad)->Apply(scales)->UseManualTime();
BENCHMARK(BM_MergeRoot)->Apply(scales);
BENCHMARK(BM_MergeRootOracle)->Apply(scales);
