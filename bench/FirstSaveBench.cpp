// The main thread's wall time in the first save of the working copy after a load, at design scale
// (the seeded tree, stored as the application stores it): the save that also keeps the file as
// read beside it. Each round starts from the same file, loads it and times only the hand-over.

#include "bench/support/DesignScaleRoot.h"
#include "bench/support/IdleScheduler.h"
#include "model/StorageNames.h"
#include "model/ZKTreeItemPlistFile.h"
#include "sync/ZKSyncDataCache.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

const std::string kName = StorageNames::fileNameWithType(0, StorageNames::kCurrentVersion);

class Folder : public ZKSyncDataCacheDataSource, public ZKSyncDataCacheDelegate {
  public:
    explicit Folder(std::string path) : path_(std::move(path)) {}
    const ZKTreeItemClass& mainTreeElementClass() const override { return KTLocalDataTreeItem::treeItemClass(); }
    std::string sandboxItemFileNameForSave(bool) const override { return kName; }
    std::string lastLoadedItemFileNameForSave(bool) const override {
        return StorageNames::fileNameWithType(1, StorageNames::kCurrentVersion);
    }
    std::string savePath() const override { return path_; }
    bool hasSandboxStorageVersion(long version) const override {
        return fs::exists(path_ + "/" + StorageNames::fileNameWithType(0, version) + ".plist");
    }
    std::size_t largestFileBytes() const override { return std::size_t(1) << 30; }
    void syncDataCacheDidFailLoadingHadOlderStorage(bool) override {}
    void syncDataCacheHasNotLastVersion() override {}
    void syncDataCacheDidOpenNewerStorage(const std::string&) override {}

  private:
    std::string path_;
};

void BM_FirstSaveAfterLoad(benchmark::State& state) {
    IdleScheduler scheduler;
    Scheduler::setMain(&scheduler);
    const TemporaryFolder temporary;
    const std::string& folder = temporary.path();
    const std::string seeded = folder + "/seeded";
    fs::create_directory(seeded);
    if (ZKTreeItemPlistFile::saveToFile(*makeDesignScaleRoot(), kName, seeded)) {
        state.SkipWithError("the seeded tree could not be stored");
        return;
    }
    Folder files(folder);
    const std::string working = folder + "/" + kName + ".plist";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(seeded + "/" + kName + ".plist", working, fs::copy_options::overwrite_existing);
        fs::remove(working + ZKSyncDataCache::kPreviousSuffix);
        auto cache = std::make_unique<ZKSyncDataCache>(files, files);
        ZKTreeItemPtr loaded = cache->loadSandboxItem();
        ZKSyncDataCache::EncodedSnapshot snapshot(loaded->snapshot());
        state.ResumeTiming();
        cache->saveSandboxItem(std::move(snapshot), {});
        state.PauseTiming();
        cache.reset(); // waits for the save
        if (!fs::exists(working + ZKSyncDataCache::kPreviousSuffix)) state.SkipWithError("the file read was not kept");
        loaded.reset();
        state.ResumeTiming();
    }
    Scheduler::setMain(nullptr);
}
BENCHMARK(BM_FirstSaveAfterLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
