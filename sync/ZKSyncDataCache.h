#pragma once

#include "model/ZKTreeItem.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Names, folder and root class of the local copies; the sync engine answers.
class ZKSyncDataCacheDataSource {
  public:
    virtual ~ZKSyncDataCacheDataSource() = default;
    // New copies are made of this class; loaded roots are always of it or a subclass.
    virtual const ZKTreeItemClass& mainTreeElementClass() const = 0;
    // File names without ".plist"; for reading, the first of the older names that exists.
    virtual std::string sandboxItemFileNameForSave(bool forSave) const = 0;
    virtual std::string lastLoadedItemFileNameForSave(bool forSave) const = 0;
    virtual std::string savePath() const = 0;
    virtual bool hasSandboxStorageVersion(long version) const = 0;
    // A copy larger than this is damaged: it is put aside unread.
    virtual std::size_t largestFileBytes() const = 0;
};

class ZKSyncDataCacheDelegate {
  public:
    virtual ~ZKSyncDataCacheDelegate() = default;
    // The current working-copy file could not be read and was put aside; whether an older one
    // was loaded in its place.
    virtual void syncDataCacheDidFailLoadingHadOlderStorage(bool hadOlderStorage) = 0;
    // No working copy of the current storage version, but one of an older version.
    virtual void syncDataCacheHasNotLastVersion() = 0;
    // The working copy was written by a newer storage version: it is open read-only.
    virtual void syncDataCacheDidOpenNewerStorage(const std::string& message) = 0;
};

// The two local copies of the data tree, the working copy and the merge base (with a backup of
// the merge base before its last replacement), on disk and in memory. Synchronous, main thread.
//
// The in-memory copies follow the disk: a store whose write failed leaves them as they were, so
// the next comparison still sees the change and writes again. A file that cannot be read (not a
// property list, or a root of no storage version) is renamed aside under a time-stamped name and
// the next older file is tried; nothing stored is ever deleted or written over because of it.
class ZKSyncDataCache {
  public:
    ZKSyncDataCache(ZKSyncDataCacheDataSource& dataSource, ZKSyncDataCacheDelegate& delegate)
        : dataSource_(dataSource), delegate_(delegate) {}
    ZKSyncDataCache(const ZKSyncDataCache&) = delete;
    ZKSyncDataCache& operator=(const ZKSyncDataCache&) = delete;

    struct Loaded {
        ZKTreeItemPtr item; // never null
        bool changed;       // not equal to the copy cached before, or nothing was cached
    };
    // The working copy; without the cache it is read from disk (and written first when only an
    // older version or nothing exists).
    Loaded loadSandboxItem(bool usingCache = true);
    // Stores a new working copy: the file, then (once written) the cached copy. Null does nothing.
    std::optional<ZKError> setSandboxItem(const ZKTreeItemPtr& item);

    // The merge base; a new empty one is made and written when there is none.
    ZKTreeItemPtr loadLastLoadedItem();
    // The merge base before its last replacement; null when there is none. Never cached.
    ZKTreeItemPtr loadLastLoadedItemBackup();
    // Stores a new merge base, first keeping the old one as the backup when asked.
    std::optional<ZKError> setLastLoadedItem(const ZKTreeItemPtr& item, bool replacingBackup);
    // Forgets and deletes the merge base and its backup.
    void cutLastLoadedVersions();
    // Copies the merge-base file that is read (maybe an older version's) over the backup; the
    // merge base stays until it is replaced.
    void replaceBackup();
    // Tells the delegate when only an older working copy exists; once per cache.
    void checkLastVersion();

    // How a file that could be read was read: whether the tree holds every item the file held
    // (damage that still parses can drop some), and whether a newer storage version wrote it.
    struct Reading {
        bool whole = true;
        bool newer = false;
    };
    // Reads "<folder>/<name>.plist", asking the name again after putting a broken file aside.
    ZKTreeItemPtr loadTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                       const std::string& folder, Reading* reading = nullptr);
    // One file: null when it is missing, none in `broken` when it could be read.
    ZKTreeItemPtr loadTreeItemFromFile(const std::string& name, const std::string& folder,
                                       std::optional<ZKError>* broken, Reading* reading = nullptr);

    // The working copy as read from disk, kept beside it by the first store after the load:
    // "<file>.previous" when it loaded whole (replacing the one before), else a time-stamped
    // "<file>.partial-..." that nothing replaces.
    static constexpr const char* kPreviousSuffix = ".previous";

    std::string savePath() const { return dataSource_.savePath(); }
    // Whether the working copy last loaded came from a newer storage version: it is never written.
    bool isReadOnly() const { return readOnly_.has_value(); }

  private:
    std::string lastLoadedPath(const char* extra = "") const;
    std::optional<ZKError> write(const ZKTreeItem& item, const std::string& name);
    // The working copy's write: refused while a newer version's file is open, and first keeping
    // the file as read when a load asked for it.
    std::optional<ZKError> writeSandbox(const ZKTreeItem& item);

    enum class Keeping { Nothing, AsPrevious, Aside };

    ZKSyncDataCacheDataSource& dataSource_;
    ZKSyncDataCacheDelegate& delegate_;
    ZKTreeItemPtr sandboxItem_;
    ZKTreeItemPtr lastLoadedItem_;
    bool checkedLastVersion_ = false;
    Keeping keeping_ = Keeping::Nothing;
    std::optional<ZKError> readOnly_; // why the working copy must not be written
};
