#include "sync/ZKSyncDataCache.h"

#include "model/PlistFile.h"
#include "model/StorageNames.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "model/ZKTreeItemSnapshotRead.h"
#include "model/ZKTreeItemTakeOver.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/ZKLog.h"
#include "util/FreedHeapBound.h"
#include "util/ZKDate.h"

#include <cerrno>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "<path><kind><UTC time>", with a counter when that name is taken.
std::string asideName(const std::string& path, const char* kind = ".broken-") {
    const std::time_t now = std::time_t(ZKDate::date());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + kind + stamp;
    for (int n = 2; fs::exists(aside); ++n)
        aside = path + kind + stamp + "-" + std::to_string(n);
    return aside;
}

// Copies the file's bytes over `to` in one atomic step; a missing `from` copies nothing.
std::optional<ZKError> copyFile(const std::string& from, const std::string& to, std::size_t limit) {
    std::string bytes;
    if (int errnum = RegularFile::readWhole(from, bytes, limit)) {
        if (errnum == ENOENT) return std::nullopt;
        return ZKError{"File", errnum, "Could not read " + from + " to keep it as " + to};
    }
    return AtomicFile::write(to, bytes);
}

// Copies the merge base as read over its backup. `read` (maybe an older version's file) was named
// before the stores still queued landed, so a `current` one written by them is read first.
void keepBackup(const std::string& current, const std::string& read, const std::string& backup,
                std::size_t limit) {
    std::error_code missing;
    if (auto error = copyFile(fs::exists(current, missing) ? current : read, backup, limit))
        ZKLog::log("WARNING::Merge base not kept as its backup: %s", error->message.c_str());
}

// The items of a tree, held ones too: as many as its stored form has item dictionaries.
std::size_t itemCount(const ZKTreeItem& item) {
    std::size_t count = 1;
    for (const auto& child : item.fastEnumerator())
        count += itemCount(*child);
    for (const ZKTreeItemClass::Key* key : item.zkClass().treeItemKeys())
        if (const Value held = key->get(item); held.isObject()) count += itemCount(*held.object());
    return count;
}

} // namespace

// A snapshot, or a tree handed over whole, and its bytes once the queue encoded it; only the queue
// encodes, so the bytes need no lock.
struct ZKSyncDataCache::Encoding {
    const ZKTreeItemSnapshot::Ptr snapshot;
    const ZKTreeItemPtr item;
    std::optional<PropertyList::EncodeResult> bytes;

    const PropertyList::EncodeResult& encoded() {
        if (!bytes)
            bytes = snapshot ? ZKTreeItemDictionary::toBinaryPropertyList(*snapshot)
                             : ZKTreeItemDictionary::toBinaryPropertyList(*item);
        return *bytes;
    }
};

ZKSyncDataCache::EncodedSnapshot::EncodedSnapshot(ZKTreeItemSnapshot::Ptr snapshot)
    : encoding_(encodeOf(std::move(snapshot))) {}

const ZKTreeItemSnapshot* ZKSyncDataCache::EncodedSnapshot::snapshot() const {
    return encoding_ ? encoding_->snapshot.get() : nullptr;
}

// The newest working copy handed over and not yet taken by the queue, shared with it.
struct ZKSyncDataCache::PendingSave {
    std::mutex mutex;
    Encode encode;
    std::vector<SaveCompletion> completions;
    bool lastFailed = false; // the outcome of the queue's last write
};

ZKSyncDataCache::ZKSyncDataCache(ZKSyncDataCacheDataSource& dataSource, ZKSyncDataCacheDelegate& delegate)
    : dataSource_(dataSource), delegate_(delegate), pending_(std::make_shared<PendingSave>()),
      queue_(SerialQueue::create("trellune-sync-cache")) {}

ZKSyncDataCache::~ZKSyncDataCache() = default;

void ZKSyncDataCache::onQueue(const std::function<void()>& work) {
    // What the work throws (no memory for a huge file) comes back to the caller.
    std::exception_ptr failure;
    queue_->sync([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

void ZKSyncDataCache::answer(std::function<void()> answer) {
    Scheduler::main().post([alive = std::weak_ptr(alive_), answer = std::move(answer)] {
        if (alive.lock()) answer();
    });
}

void ZKSyncDataCache::waitForWrites() {
    queue_->sync([] {});
}

bool ZKSyncDataCache::lastQueuedWriteFailed() const {
    std::lock_guard lock(pending_->mutex);
    return pending_->lastFailed;
}

ZKTreeItemPtr ZKSyncDataCache::readTreeItemFromFile(const std::string& name, const std::string& folder,
                                                    std::size_t limit, std::optional<ZKError>* broken,
                                                    Reading* reading) const {
    try {
        ZKTreeItemPlistFile::ItemRead read =
            ZKTreeItemPlistFile::readItem(name, folder, dataSource_.mainTreeElementClass(), limit);
        *broken = read.error;
        if (reading && read.item) {
            const Value& version = read.rootValues["versionNumber"];
            reading->newer = version.toInt64() > StorageNames::kCurrentVersion;
            // Loading may add defaults or mend values, but every stored item must have become one.
            reading->whole = itemCount(*read.item) >= read.storedItems;
        }
        return read.item;
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        *broken = ZKError{failure.name(), 0, failure.what()};
        return nullptr;
    } catch (const std::bad_alloc&) {
        // Kept aside like a damaged file: a start that cannot hold it must still start.
        *broken = ZKError{"File", ENOMEM, "Not enough memory to read " + PlistFile::plistFullPathWithPath(folder, name)};
        return nullptr;
    }
}

ZKTreeItemPtr ZKSyncDataCache::readTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                                    const std::string& folder, std::size_t limit,
                                                                    Reading* reading) const {
    for (;;) {
        const std::string fileName = name();
        std::optional<ZKError> broken;
        ZKTreeItemPtr item = readTreeItemFromFile(fileName, folder, limit, &broken, reading);
        if (!broken) return item;
        // The name block then answers the next older file that exists.
        const std::string path = PlistFile::plistFullPathWithPath(folder, fileName);
        const std::string aside = asideName(path);
        std::error_code error;
        fs::rename(path, aside, error);
        ZKLog::log("WARNING::Unreadable %s kept as %s: %s", path.c_str(), aside.c_str(),
                   broken->message.c_str());
        if (error) {
            ZKLog::log("WARNING::Cannot put %s aside: %s", path.c_str(), error.message().c_str());
            return nullptr;
        }
    }
}

ZKTreeItemPtr ZKSyncDataCache::loadTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                                    const std::string& folder, Reading* reading) {
    // On the queue, behind the writes handed over before: the name depends on which files exist.
    // This thread waits meanwhile, so the name block may touch what it likes.
    ZKTreeItemPtr item;
    onQueue([&, limit = dataSource_.largestFileBytes()] {
        item = readTreeItemFromFileWithGetNameBlock(name, folder, limit, reading);
    });
    return item;
}

ZKSyncDataCache::Encode ZKSyncDataCache::encodeOf(ZKTreeItemSnapshot::Ptr snapshot) {
    if (!snapshot) return nullptr;
    return std::make_shared<Encoding>(Encoding{std::move(snapshot), nullptr, std::nullopt});
}

std::optional<ZKError> ZKSyncDataCache::write(const std::function<std::optional<ZKError>()>& store) {
    std::optional<ZKError> error;
    onQueue([&] { error = store(); });
    // The encoding's scratch, left to the share writer's trim, stays resident whenever this write
    // ends last (10 MB at design scale). Behind the write rather than in it: the caller does not wait.
    queue_->async(handBackFreedHeap);
    return error;
}

std::optional<ZKError> ZKSyncDataCache::writeSandbox(const Encode& encode) {
    if (readOnly_) return readOnly_;
    return write([&, path = sandboxPath(), limit = dataSource_.largestFileBytes()] {
        return storeSandbox(*encode, path, limit);
    });
}

std::optional<ZKError> ZKSyncDataCache::storeSandbox(Encoding& encode, const std::string& path, std::size_t limit) {
    if (keeping_ != Keeping::Nothing) {
        const std::string kept =
            keeping_ == Keeping::AsPrevious ? path + kPreviousSuffix : asideName(path, ".partial-");
        // Without the kept copy the store would write over the only one: it waits for the next.
        if (auto error = copyFile(path, kept, limit)) return error;
        if (keeping_ == Keeping::Aside)
            ZKLog::log("WARNING::%s did not load whole; kept as %s", path.c_str(), kept.c_str());
        keeping_ = Keeping::Nothing;
    }
    return PlistFile::writeEncodedPlistFile(encode.encoded(), path);
}

std::string ZKSyncDataCache::sandboxPath() const {
    return PlistFile::plistFullPathWithPath(dataSource_.savePath(), dataSource_.sandboxItemFileNameForSave(true));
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

ZKTreeItemPtr ZKSyncDataCache::loadSandboxItem() {
    checkLastVersion();
    const bool hadCurrent = dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion);
    Reading reading;
    ZKTreeItemPtr item = loadTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.sandboxItemFileNameForSave(false); }, dataSource_.savePath(), &reading);
    return sandboxItemRead(std::move(item), reading, hadCurrent);
}

void ZKSyncDataCache::loadSandboxItem(LoadCompletion completion) {
    checkLastVersion();
    const bool hadCurrent = dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion);
    queue_->async([this, hadCurrent, completion = std::move(completion), folder = dataSource_.savePath(),
                   limit = dataSource_.largestFileBytes()] {
        auto reading = std::make_shared<Reading>();
        ZKTreeItemPtr item;
        std::exception_ptr failure;
        try {
            item = readTreeItemFromFileWithGetNameBlock(
                [this] { return dataSource_.sandboxItemFileNameForSave(false); }, folder, limit, reading.get());
            if (item) ZKTreeItemTakeOver::prepare(*item);
        } catch (...) {
            failure = std::current_exception();
        }
        answer([this, item = std::move(item), reading, hadCurrent, failure, completion]() mutable {
            // What the read threw (no memory for a huge file) ends the start as a read here would.
            if (failure) std::rethrow_exception(failure);
            const bool fromFile = item != nullptr;
            completion(sandboxItemRead(std::move(item), *reading, hadCurrent), fromFile);
        });
    });
}

ZKTreeItemPtr ZKSyncDataCache::sandboxItemRead(ZKTreeItemPtr item, const Reading& reading, bool hadCurrent) {
    const bool readCurrent = dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion);
    if (hadCurrent && !readCurrent) delegate_.syncDataCacheDidFailLoadingHadOlderStorage(item != nullptr);
    // An older version's file stays under its own name; only the current one is written over.
    const Keeping keeping =
        !item || !readCurrent ? Keeping::Nothing : reading.whole ? Keeping::AsPrevious : Keeping::Aside;
    queue_->async([this, keeping] { keeping_ = keeping; });
    readOnly_.reset();
    if (item && reading.newer) {
        const std::string path = PlistFile::plistFullPathWithPath(
            dataSource_.savePath(), dataSource_.sandboxItemFileNameForSave(false));
        readOnly_ = ZKError{"ZKSyncDataCache", EROFS,
                            path + " was written by a newer version of Trellune Pro; it is open read-only "
                                   "and changes are not saved"};
        delegate_.syncDataCacheDidOpenNewerStorage(readOnly_->message);
    }
    if (!item || !hadCurrent) {
        // Carries an older copy over to the current name; a first start gets an empty one.
        if (!item) item = dataSource_.mainTreeElementClass().create();
        writeSandbox(encodeOf(item->snapshot()));
    }
    return item;
}

std::optional<ZKError> ZKSyncDataCache::setSandboxItem(const ZKTreeItemPtr& item) {
    if (!item) return std::nullopt;
    return writeSandbox(encodeOf(item->snapshot()));
}

void ZKSyncDataCache::saveSandboxItem(EncodedSnapshot snapshot, SaveCompletion completion) {
    queueSave(std::move(snapshot.encoding_), std::move(completion));
}

void ZKSyncDataCache::archiveSnapshot(EncodedSnapshot snapshot, ArchiveCompletion completion) {
    queue_->async([this, encode = std::move(snapshot.encoding_), completion = std::move(completion)]() mutable {
        ZKTreeItemDictionary::DataResult archive =
            ZKTreeItemDictionary::toNSData(encode->encoded(), encode->snapshot->id());
        // Let go here: where this was the last holder, the nodes the live tree no longer shares are freed
        // off the main thread.
        encode.reset();
        answer([archive = std::move(archive), completion = std::move(completion)]() mutable {
            completion(std::move(archive));
        });
    });
}

namespace {

// The archive's tree; null for damaged data or a root of no storage version.
ZKTreeItemPtr treeOfArchive(const Value::Data& data, const ZKTreeItemClass& receiver) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    const ZKTreeItemDictionary::Options options = ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions();
    try {
        ZKTreeItemBinaryRead::Result read = ZKTreeItemBinaryRead::itemWithPropertyList(
            bytes, options, receiver, ZKSyncDataCache::kMaxServerCopyItems);
        if (read.error) ZKLog::log("ERROR::Unarchive failed: %s", read.error->message.c_str());
        if (read.notADictionary)
            ZKLog::log("ERROR::Unarchive failed: the archive does not hold a dictionary");
        return read.item;
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        ZKLog::log("SYNC::Server copy of no storage version: %s", failure.what());
        return nullptr;
    }
}

} // namespace

void ZKSyncDataCache::unarchive(std::shared_ptr<const Value::Data> archive, TreeCompletion completion) {
    queue_->async([this, archive = std::move(archive), completion = std::move(completion),
                   &receiver = dataSource_.mainTreeElementClass()]() mutable {
        ZKTreeItemPtr tree;
        std::exception_ptr failure;
        try {
            if (archive && !archive->empty()) tree = treeOfArchive(*archive, receiver);
            if (tree) ZKTreeItemTakeOver::prepare(*tree);
        } catch (const std::bad_alloc&) {
            // Refused as a damaged copy is, as a working copy too large to hold is kept aside.
            ZKLog::log("ERROR::Unarchive failed: not enough memory for the server copy");
            tree = nullptr;
        } catch (...) {
            failure = std::current_exception();
        }
        // Let go here: the bytes are freed off the main thread.
        archive.reset();
        answer([tree = std::move(tree), failure, completion = std::move(completion)]() mutable {
            completion(std::move(tree), failure);
        });
    });
}

void ZKSyncDataCache::prepare(std::function<std::function<void()>()> work) {
    queue_->async([this, work = std::move(work)]() mutable {
        std::function<void()> done;
        std::exception_ptr failure;
        try {
            done = work();
        } catch (...) {
            failure = std::current_exception();
        }
        work = nullptr; // what it held is freed here
        answer([done = std::move(done), failure] {
            if (failure) std::rethrow_exception(failure);
            if (done) done();
        });
    });
}

ZKTreeItemPtr ZKSyncDataCache::treeOfSnapshot(const ZKTreeItemSnapshot& snapshot) const {
    try {
        return ZKTreeItemSnapshotRead::itemWithSnapshot(
            snapshot, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            dataSource_.mainTreeElementClass());
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        ZKLog::log("SYNC::Live tree of no storage version: %s", failure.what());
        return nullptr;
    }
}

void ZKSyncDataCache::queueSave(Encode encode, SaveCompletion completion) {
    if (readOnly_) {
        if (completion) answer([completion, error = *readOnly_] { completion(error); });
        return;
    }
    bool queued = false;
    {
        std::lock_guard lock(pending_->mutex);
        queued = pending_->encode != nullptr;
        pending_->encode = std::move(encode);
        if (completion) pending_->completions.push_back(std::move(completion));
    }
    if (queued) return;
    queue_->async([this, pending = pending_, path = sandboxPath(), limit = dataSource_.largestFileBytes()] {
        Encode taken;
        std::vector<SaveCompletion> completions;
        {
            std::lock_guard lock(pending->mutex);
            taken = std::exchange(pending->encode, nullptr);
            completions.swap(pending->completions);
        }
        std::optional<ZKError> error = storeSandbox(*taken, path, limit);
        {
            std::lock_guard lock(pending->mutex);
            pending->lastFailed = error.has_value();
        }
        // Let go here: freeing what was written (the nodes the live tree no longer shares) is work
        // the main thread is spared; it links to nothing outside itself.
        taken = nullptr;
        handBackFreedHeap();
        answer([error, completions = std::move(completions)] {
            for (const auto& completion : completions)
                completion(error);
        });
    });
}

ZKTreeItemPtr ZKSyncDataCache::readLastLoadedItem(std::size_t limit) {
    ZKTreeItemPtr item = readTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.lastLoadedItemFileNameForSave(false); }, dataSource_.savePath(), limit, nullptr);
    if (!item) {
        item = dataSource_.mainTreeElementClass().create();
        const Encode encode = encodeOf(item->snapshot());
        write([&] { return PlistFile::writeEncodedPlistFile(encode->encoded(), lastLoadedPath()); });
    }
    return item;
}

ZKTreeItemPtr ZKSyncDataCache::readLastLoadedItemBackup(std::size_t limit) const {
    return readTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.lastLoadedItemFileNameForSave(false) + ".bak"; }, dataSource_.savePath(), limit,
        nullptr);
}

ZKTreeItemPtr ZKSyncDataCache::loadLastLoadedItem() {
    ZKTreeItemPtr item;
    onQueue([&, limit = dataSource_.largestFileBytes()] { item = readLastLoadedItem(limit); });
    return item;
}

ZKTreeItemPtr ZKSyncDataCache::loadLastLoadedItemBackup() {
    ZKTreeItemPtr item;
    onQueue([&, limit = dataSource_.largestFileBytes()] { item = readLastLoadedItemBackup(limit); });
    return item;
}

void ZKSyncDataCache::loadLastLoadedItems(bool withBackup, MergeBasesCompletion completion) {
    queue_->async([this, withBackup, completion = std::move(completion), limit = dataSource_.largestFileBytes()] {
        ZKTreeItemPtr base, backup;
        std::exception_ptr failure;
        try {
            if (withBackup) backup = readLastLoadedItemBackup(limit);
            base = readLastLoadedItem(limit);
        } catch (...) {
            failure = std::current_exception();
        }
        answer([base = std::move(base), backup = std::move(backup), failure, completion]() mutable {
            completion(std::move(base), std::move(backup), failure);
        });
    });
}

void ZKSyncDataCache::setLastLoadedItem(ZKTreeItemPtr item, bool replacingBackup, SaveCompletion completion) {
    Encode encode;
    if (item) encode = std::make_shared<Encoding>(Encoding{nullptr, std::move(item), std::nullopt});
    storeLastLoaded(std::move(encode), replacingBackup, std::move(completion));
}

void ZKSyncDataCache::setLastLoadedItem(EncodedSnapshot snapshot, bool replacingBackup, SaveCompletion completion) {
    storeLastLoaded(std::move(snapshot.encoding_), replacingBackup, std::move(completion));
}

void ZKSyncDataCache::storeLastLoaded(Encode encode, bool replacingBackup, SaveCompletion completion) {
    ++mergeBaseGeneration_;
    // The names are asked here: the data source is not the queue's to call.
    queue_->async([this, encode = std::move(encode), replacingBackup, completion = std::move(completion),
                   current = lastLoadedPath(), backup = lastLoadedPath(".bak"),
                   read = PlistFile::plistFullPathWithPath(dataSource_.savePath(),
                                                           dataSource_.lastLoadedItemFileNameForSave(false)),
                   limit = dataSource_.largestFileBytes()]() mutable {
        if (replacingBackup) keepBackup(current, read, backup, limit);
        std::optional<ZKError> error;
        if (encode) error = PlistFile::writeEncodedPlistFile(encode->encoded(), current);
        // Freed here, off the main thread; a later read goes to the file.
        encode = nullptr;
        handBackFreedHeap();
        if (completion) answer([error, completion = std::move(completion)] { completion(error); });
    });
}

std::string ZKSyncDataCache::lastLoadedPath(const char* extra) const {
    return PlistFile::plistFullPathWithPath(dataSource_.savePath(),
                                            dataSource_.lastLoadedItemFileNameForSave(true) + extra);
}

void ZKSyncDataCache::cutLastLoadedVersions() {
    ++mergeBaseGeneration_;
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
