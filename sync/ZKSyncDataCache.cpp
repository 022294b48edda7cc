#include "sync/ZKSyncDataCache.h"

#include "model/PlistFile.h"
#include "model/StorageNames.h"
#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/ZKLog.h"
#include "util/ZKDate.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "<path>.broken-<UTC time>", with a counter when that name is taken.
std::string asideName(const std::string& path) {
    const std::time_t now = std::time_t(ZKDate::date());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".broken-" + stamp;
    for (int n = 2; fs::exists(aside); ++n)
        aside = path + ".broken-" + stamp + "-" + std::to_string(n);
    return aside;
}

} // namespace

// The newest working copy handed over and not yet taken by the queue, shared with it.
struct ZKSyncDataCache::PendingSave {
    std::mutex mutex;
    ZKTreeItemPtr item;
    std::uint64_t store = 0;
    std::vector<SaveCompletion> completions;
};

ZKSyncDataCache::ZKSyncDataCache(ZKSyncDataCacheDataSource& dataSource, ZKSyncDataCacheDelegate& delegate)
    : dataSource_(dataSource), delegate_(delegate), pending_(std::make_shared<PendingSave>()),
      queue_(SerialQueue::create("trellune-sync-cache")) {}

ZKSyncDataCache::~ZKSyncDataCache() = default;

void ZKSyncDataCache::onQueue(const std::function<void()>& work) {
    queue_->sync(work);
}

void ZKSyncDataCache::waitForWrites() {
    queue_->sync([] {});
}

ZKTreeItemPtr ZKSyncDataCache::loadTreeItemFromFile(const std::string& name, const std::string& folder,
                                                    std::optional<ZKError>* broken) {
    ZKTreeItemPtr item;
    {
        PropertyList::ReadResult read;
        onQueue([&] { read = PlistFile::dictionaryWithPLISTFile(name, folder); });
        *broken = read.error;
        if (!read.value) return nullptr;
        try {
            item = ZKTreeItemDictionary::itemWithDictionary(
                *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                dataSource_.mainTreeElementClass());
        } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
            *broken = ZKError{failure.name(), 0, failure.what()};
            return nullptr;
        }
    }
    // The file's dictionary, freed above, was several times the tree in small blocks; the
    // allocator would keep their pages resident for as long as the app runs.
    malloc_trim(0);
    return item;
}

ZKTreeItemPtr ZKSyncDataCache::loadTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                                    const std::string& folder) {
    for (;;) {
        const std::string fileName = name();
        std::optional<ZKError> broken;
        ZKTreeItemPtr item = loadTreeItemFromFile(fileName, folder, &broken);
        if (!broken) return item;
        // The name block then answers the next older file that exists.
        const std::string path = PlistFile::plistFullPathWithPath(folder, fileName);
        std::string aside;
        std::error_code error;
        onQueue([&] {
            aside = asideName(path);
            fs::rename(path, aside, error);
        });
        ZKLog::log("WARNING::Unreadable %s kept as %s: %s", path.c_str(), aside.c_str(),
                   broken->message.c_str());
        if (error) {
            ZKLog::log("WARNING::Cannot put %s aside: %s", path.c_str(), error.message().c_str());
            return nullptr;
        }
    }
}

std::optional<ZKError> ZKSyncDataCache::write(const ZKTreeItem& item, const std::string& name) {
    // The dictionary is taken here: the item may be the live tree, which only this thread touches.
    const Value dictionary(ZKTreeItemDictionary::toDictionary(item));
    std::optional<ZKError> error;
    onQueue([&] { error = PlistFile::saveToPLISTFile(dictionary, name, dataSource_.savePath()); });
    return error;
}

void ZKSyncDataCache::checkLastVersion() {
    if (checkedLastVersion_) return;
    checkedLastVersion_ = true;
    if (dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion)) return;
    for (long version = StorageNames::kCurrentVersion - 1; version >= 0; --version)
        if (dataSource_.hasSandboxStorageVersion(version)) {
            delegate_.syncDataCacheHasNotLastVersion();
            return;
        }
}

ZKSyncDataCache::Loaded ZKSyncDataCache::loadSandboxItem(bool usingCache) {
    if (usingCache && sandboxItem_) return {sandboxItem_, false};
    checkLastVersion();
    const bool hadCurrent = dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion);
    ZKTreeItemPtr item = loadTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.sandboxItemFileNameForSave(false); }, dataSource_.savePath());
    if (hadCurrent && !dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion))
        delegate_.syncDataCacheDidFailLoadingHadOlderStorage(item != nullptr);
    bool written = true;
    if (!item || !hadCurrent) {
        // Carries an older copy over to the current name; a first start gets an empty one.
        if (!item) item = dataSource_.mainTreeElementClass().create();
        written = !write(*item, dataSource_.sandboxItemFileNameForSave(true));
    }
    const bool changed = !sandboxItem_ || !item->isEqual(*sandboxItem_);
    if (written) {
        sandboxItem_ = item;
        // Read after every store handed over before: a late completion must not replace it.
        cachedStore_ = stores_;
    }
    return {item, changed};
}

void ZKSyncDataCache::cacheSandboxItem(const ZKTreeItemPtr& item, std::uint64_t store) {
    if (store <= cachedStore_) return;
    cachedStore_ = store;
    if (sandboxItem_) sandboxItem_ = item;
}

std::optional<ZKError> ZKSyncDataCache::setSandboxItem(const ZKTreeItemPtr& item) {
    if (!item) return std::nullopt;
    const std::uint64_t store = ++stores_;
    if (auto error = write(*item, dataSource_.sandboxItemFileNameForSave(true))) return error;
    if (sandboxItem_ && store > cachedStore_) {
        cachedStore_ = store;
        sandboxItem_->configureWithItem(*item);
    }
    return std::nullopt;
}

void ZKSyncDataCache::saveSandboxItem(const ZKTreeItem& item, SaveCompletion completion) {
    // A copy the queue owns alone; once written it becomes the cached working copy.
    ZKTreeItemPtr snapshot = item.copy();
    const std::uint64_t store = ++stores_;
    bool queued = false;
    {
        std::lock_guard lock(pending_->mutex);
        queued = pending_->item != nullptr;
        pending_->item = std::move(snapshot);
        pending_->store = store;
        if (completion) pending_->completions.push_back(std::move(completion));
    }
    if (queued) return;
    queue_->async([this, pending = pending_, alive = std::weak_ptr(alive_),
                   name = dataSource_.sandboxItemFileNameForSave(true), folder = dataSource_.savePath()] {
        ZKTreeItemPtr taken;
        std::uint64_t takenStore = 0;
        std::vector<SaveCompletion> completions;
        {
            std::lock_guard lock(pending->mutex);
            taken = std::move(pending->item);
            takenStore = pending->store;
            completions.swap(pending->completions);
        }
        std::optional<ZKError> error = ZKTreeItemPlistFile::saveToFile(*taken, name, folder);
        Scheduler::main().post(
            [this, alive, taken = std::move(taken), takenStore, error, completions = std::move(completions)] {
                if (!alive.lock()) return;
                if (!error) cacheSandboxItem(taken, takenStore);
                for (const auto& completion : completions)
                    completion(error);
            });
    });
}

ZKTreeItemPtr ZKSyncDataCache::loadLastLoadedItem() {
    if (lastLoadedItem_) return lastLoadedItem_;
    ZKTreeItemPtr item = loadTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.lastLoadedItemFileNameForSave(false); }, dataSource_.savePath());
    if (!item) {
        item = dataSource_.mainTreeElementClass().create();
        if (write(*item, dataSource_.lastLoadedItemFileNameForSave(true))) return item;
    }
    lastLoadedItem_ = item;
    return item;
}

ZKTreeItemPtr ZKSyncDataCache::loadLastLoadedItemBackup() {
    return loadTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.lastLoadedItemFileNameForSave(false) + ".bak"; }, dataSource_.savePath());
}

std::optional<ZKError> ZKSyncDataCache::setLastLoadedItem(const ZKTreeItemPtr& item, bool replacingBackup) {
    if (!item) return std::nullopt;
    if (replacingBackup) replaceBackup();
    if (auto error = write(*item, dataSource_.lastLoadedItemFileNameForSave(true))) return error;
    if (lastLoadedItem_) lastLoadedItem_->configureWithItem(*item);
    return std::nullopt;
}

std::string ZKSyncDataCache::lastLoadedPath(const char* extra) const {
    return PlistFile::plistFullPathWithPath(dataSource_.savePath(),
                                            dataSource_.lastLoadedItemFileNameForSave(true) + extra);
}

void ZKSyncDataCache::replaceBackup() {
    onQueue([this] {
        // The merge base as read: after an update it may still be an older version's file.
        std::ifstream in(PlistFile::plistFullPathWithPath(dataSource_.savePath(),
                                                          dataSource_.lastLoadedItemFileNameForSave(false)),
                         std::ios::binary);
        if (!in) return;
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            ZKLog::log("WARNING::%s, %s", "replaceBackup", "cannot read the merge base");
            return;
        }
        if (auto error = AtomicFile::write(lastLoadedPath(".bak"), bytes))
            ZKLog::log("WARNING::%s, %s", "replaceBackup", error->message.c_str());
    });
}

void ZKSyncDataCache::cutLastLoadedVersions() {
    lastLoadedItem_.reset();
    onQueue([this] {
        auto remove = [](const std::string& path) {
            std::error_code error;
            fs::remove(path, error);
            if (error)
                ZKLog::log("WARNING::cutLastLoadedVersions, Backup cut error. %s", error.message().c_str());
            return !error;
        };
        remove(lastLoadedPath(".bak"));
        remove(lastLoadedPath());
        // An older version's merge base would otherwise be read as the merge base of the next session.
        for (;;) {
            const std::string name = dataSource_.lastLoadedItemFileNameForSave(false);
            const std::string path = PlistFile::plistFullPathWithPath(dataSource_.savePath(), name);
            std::error_code error;
            if (!fs::exists(path, error)) return;
            remove(PlistFile::plistFullPathWithPath(dataSource_.savePath(), name + ".bak"));
            if (!remove(path)) return;
        }
    });
}
