#include "sync/ZKSyncDataCache.h"

#include "model/PlistFile.h"
#include "model/StorageNames.h"
#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/ZKLog.h"
#include "util/ZKDate.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <new>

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

// The item dictionaries (those naming a class) in a stored tree, nested ones and held ones too.
std::size_t itemCount(const Value& value) {
    std::size_t count = 0;
    if (value.isArray())
        for (const Value& element : value.array())
            count += itemCount(element);
    if (value.isDictionary()) {
        if (value["className"].isText()) ++count;
        for (const auto& [key, element] : value.dictionary())
            count += itemCount(element);
    }
    return count;
}

} // namespace

ZKTreeItemPtr ZKSyncDataCache::loadTreeItemFromFile(const std::string& name, const std::string& folder,
                                                    std::optional<ZKError>* broken, Reading* reading) {
    ZKTreeItemPtr item;
    try {
        PropertyList::ReadResult read =
            PlistFile::dictionaryWithPLISTFile(name, folder, dataSource_.largestFileBytes());
        *broken = read.error;
        if (!read.value) return nullptr;
        item = ZKTreeItemDictionary::itemWithDictionary(
            *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            dataSource_.mainTreeElementClass());
        if (reading && item) {
            const Value& version = (*read.value)["versionNumber"];
            reading->newer = version.toInt64() > StorageNames::kCurrentVersion;
            // Loading may add defaults or mend values, but every stored item must have become one.
            reading->whole = itemCount(Value(ZKTreeItemDictionary::toDictionary(*item))) >= itemCount(*read.value);
        }
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        *broken = ZKError{failure.name(), 0, failure.what()};
        return nullptr;
    } catch (const std::bad_alloc&) {
        // Kept aside like a damaged file: a start that cannot hold it must still start.
        *broken = ZKError{"File", ENOMEM, "Not enough memory to read " + PlistFile::plistFullPathWithPath(folder, name)};
        return nullptr;
    }
    // The file's dictionary, freed above, was several times the tree in small blocks; the
    // allocator would keep their pages resident for as long as the app runs.
    malloc_trim(0);
    return item;
}

ZKTreeItemPtr ZKSyncDataCache::loadTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                                    const std::string& folder, Reading* reading) {
    for (;;) {
        const std::string fileName = name();
        std::optional<ZKError> broken;
        ZKTreeItemPtr item = loadTreeItemFromFile(fileName, folder, &broken, reading);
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

std::optional<ZKError> ZKSyncDataCache::write(const ZKTreeItem& item, const std::string& name) {
    return ZKTreeItemPlistFile::saveToFile(item, name, dataSource_.savePath());
}

std::optional<ZKError> ZKSyncDataCache::writeSandbox(const ZKTreeItem& item) {
    if (readOnly_) return readOnly_;
    const std::string name = dataSource_.sandboxItemFileNameForSave(true);
    if (keeping_ != Keeping::Nothing) {
        const std::string path = PlistFile::plistFullPathWithPath(dataSource_.savePath(), name);
        const std::string kept = keeping_ == Keeping::AsPrevious ? path + kPreviousSuffix : asideName(path, ".partial-");
        // Without the kept copy the store would write over the only one: it waits for the next.
        if (auto error = copyFile(path, kept, dataSource_.largestFileBytes())) return error;
        if (keeping_ == Keeping::Aside)
            ZKLog::log("WARNING::%s did not load whole; kept as %s", path.c_str(), kept.c_str());
        keeping_ = Keeping::Nothing;
    }
    return write(item, name);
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
    Reading reading;
    ZKTreeItemPtr item = loadTreeItemFromFileWithGetNameBlock(
        [this] { return dataSource_.sandboxItemFileNameForSave(false); }, dataSource_.savePath(), &reading);
    const bool readCurrent = dataSource_.hasSandboxStorageVersion(StorageNames::kCurrentVersion);
    if (hadCurrent && !readCurrent) delegate_.syncDataCacheDidFailLoadingHadOlderStorage(item != nullptr);
    // An older version's file stays under its own name; only the current one is written over.
    keeping_ = !item || !readCurrent ? Keeping::Nothing : reading.whole ? Keeping::AsPrevious : Keeping::Aside;
    readOnly_.reset();
    if (item && reading.newer) {
        const std::string path = PlistFile::plistFullPathWithPath(
            dataSource_.savePath(), dataSource_.sandboxItemFileNameForSave(false));
        readOnly_ = ZKError{"ZKSyncDataCache", EROFS,
                            path + " was written by a newer version of Trellune Pro; it is open read-only "
                                   "and changes are not saved"};
        delegate_.syncDataCacheDidOpenNewerStorage(readOnly_->message);
    }
    bool written = true;
    if (!item || !hadCurrent) {
        // Carries an older copy over to the current name; a first start gets an empty one.
        if (!item) item = dataSource_.mainTreeElementClass().create();
        written = !writeSandbox(*item);
    }
    const bool changed = !sandboxItem_ || !item->isEqual(*sandboxItem_);
    if (written) sandboxItem_ = item;
    return {item, changed};
}

std::optional<ZKError> ZKSyncDataCache::setSandboxItem(const ZKTreeItemPtr& item) {
    if (!item) return std::nullopt;
    if (auto error = writeSandbox(*item)) return error;
    if (sandboxItem_) sandboxItem_->configureWithItem(*item);
    return std::nullopt;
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
    // The merge base as read: after an update it may still be an older version's file.
    if (auto error = copyFile(PlistFile::plistFullPathWithPath(dataSource_.savePath(),
                                                               dataSource_.lastLoadedItemFileNameForSave(false)),
                              lastLoadedPath(".bak"), dataSource_.largestFileBytes()))
        ZKLog::log("WARNING::%s, %s", __func__, error->message.c_str());
}

void ZKSyncDataCache::cutLastLoadedVersions() {
    lastLoadedItem_.reset();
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
}
