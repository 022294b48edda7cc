#pragma once

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class SerialQueue;

// Names, folder and root class of the local copies; the sync engine answers.
class ZKSyncDataCacheDataSource {
  public:
    virtual ~ZKSyncDataCacheDataSource() = default;
    // New copies are made of this class; loaded roots are always of it or a subclass.
    virtual const ZKTreeItemClass& mainTreeElementClass() const = 0;
    // File names without ".plist"; for reading, the first of the older names that exists. The
    // working copy's reading name is also asked on the cache's queue while this thread goes on.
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
// the merge base before its last replacement), on disk only: the live tree is the one tree kept in
// memory, and the merge base is read each time a sync compares or merges. Called on the main thread;
// every file is read and written on the cache's own serial queue, so a read sees every write
// handed over before it. The other operations wait for the queue; `saveSandboxItem`,
// `setLastLoadedItem`, `archiveSnapshot`, `unarchive`, `loadLastLoadedItems` and the working copy's
// load with a completion do not.
//
// A file that cannot be read (not a property list, or a root of no storage version) is renamed
// aside under a time-stamped name and the next older file is tried; nothing stored is ever deleted
// or written over because of it.
class ZKSyncDataCache {
  public:
    ZKSyncDataCache(ZKSyncDataCacheDataSource& dataSource, ZKSyncDataCacheDelegate& delegate);
    // Waits for the writes still queued.
    ~ZKSyncDataCache();
    ZKSyncDataCache(const ZKSyncDataCache&) = delete;
    ZKSyncDataCache& operator=(const ZKSyncDataCache&) = delete;

    using SaveCompletion = std::function<void(const std::optional<ZKError>&)>;

  private:
    struct Encoding;

  public:
    // A snapshot (ZKTreeItem::snapshot) to store or archive, with the bytes it is written as,
    // encoded on the queue by the first write or archive that needs them: the copies of one
    // handle share them, so a tree written to several places is encoded once. The bytes are as
    // large as the file and live as long as a copy does: keep one no longer than a sync.
    class EncodedSnapshot {
      public:
        EncodedSnapshot() = default;
        // Not encoded yet; a null snapshot is none.
        EncodedSnapshot(ZKTreeItemSnapshot::Ptr snapshot);
        // Null for none.
        const ZKTreeItemSnapshot* snapshot() const;

      private:
        friend class ZKSyncDataCache;
        std::shared_ptr<Encoding> encoding_;
    };

    // The working copy, read from disk (and written first when only an older version or nothing
    // exists). The cache keeps no copy of it: the live tree is the only one in memory.
    ZKTreeItemPtr loadSandboxItem();
    // The same read and built on the queue, with the tree's first snapshot and its id index
    // (ZKTreeItemTakeOver::prepare), while this thread goes on; the tree comes on the main thread
    // (unless the cache is gone by then), after every write handed over before, and the delegate
    // hears of a broken or newer file just before it. Without `fromFile` no file could be read and
    // the tree is a new one, as its class makes it. The file as read is kept by the first save
    // handed over after the tree came: one handed over while it is under way writes over it unkept.
    using LoadCompletion = std::function<void(ZKTreeItemPtr item, bool fromFile)>;
    void loadSandboxItem(LoadCompletion completion);
    // Stores a new working copy and waits for it. Null does nothing.
    std::optional<ZKError> setSandboxItem(const ZKTreeItemPtr& item);
    // The same without waiting, for a snapshot written on the queue; a newer save replaces one
    // that has not started. The completion comes on the main thread with the write's error (none
    // once written), unless the cache is gone by then; a replaced save's completion comes with the
    // write that replaced it.
    void saveSandboxItem(EncodedSnapshot snapshot, SaveCompletion completion);
    // The archive of a snapshot (ZKTreeItemDictionary::toNSData: the bytes its files hold), made
    // on the queue after the work handed over before; the completion comes as `saveSandboxItem`'s.
    using ArchiveCompletion = std::function<void(ZKTreeItemDictionary::DataResult archive)>;
    void archiveSnapshot(EncodedSnapshot snapshot, ArchiveCompletion completion);
    // The tree of an archive (a server copy), read item by item on the queue and prepared there
    // as the working copy's; null for data that holds no tree of the main class's stored layout.
    // The completion comes as `saveSandboxItem`'s, with what the read threw (then the tree is null).
    using TreeCompletion = std::function<void(ZKTreeItemPtr tree, std::exception_ptr failure)>;
    void unarchive(std::shared_ptr<const Value::Data> archive, TreeCompletion completion);
    // Ten times the items of a design-scale tree (210,000): a server copy that lists more is refused
    // as it is read, before it takes the memory of that many items.
    static constexpr std::size_t kMaxServerCopyItems = 2'000'000;
    // Work on the queue, after what was handed over before, that touches nothing the main thread
    // holds; the block it answers runs on the main thread, as `saveSandboxItem`'s completion does.
    // What the work throws is thrown there.
    void prepare(std::function<std::function<void()>()> work);
    // The tree a snapshot froze, built apart (on the queue, from `prepare`); null when it holds no
    // tree of the main class's stored layout.
    ZKTreeItemPtr treeOfSnapshot(const ZKTreeItemSnapshot& snapshot) const;
    // Blocks until every write handed over so far is on disk (or failed). Completions still come
    // through the main thread's scheduler.
    void waitForWrites();
    // Whether the background writer's last write failed; its completion may never have run.
    bool lastQueuedWriteFailed() const;

    // The merge base, read from disk behind the stores handed over; a new empty one is made and
    // written when there is none.
    ZKTreeItemPtr loadLastLoadedItem();
    // The merge base before its last replacement; null when there is none.
    ZKTreeItemPtr loadLastLoadedItemBackup();
    // Both reads (the backup's only when asked) on the queue while this thread goes on; the
    // completion comes as `unarchive`'s.
    using MergeBasesCompletion =
        std::function<void(ZKTreeItemPtr base, ZKTreeItemPtr backup, std::exception_ptr failure)>;
    void loadLastLoadedItems(bool withBackup, MergeBasesCompletion completion);
    // Stores a new merge base without waiting, first keeping the old one as the backup when asked.
    // The cache takes the item over: nothing else may touch it any more, as the queue reads it,
    // and lets go of it once written. The completion comes as `saveSandboxItem`'s.
    void setLastLoadedItem(ZKTreeItemPtr item, bool replacingBackup, SaveCompletion completion = {});
    // The same for a snapshot: the same bytes as the tree it froze.
    void setLastLoadedItem(EncodedSnapshot snapshot, bool replacingBackup, SaveCompletion completion = {});
    // Forgets and deletes the merge base and its backup.
    void cutLastLoadedVersions();
    // Goes up whenever the merge base is replaced or cut: the same number, the same merge base.
    std::uint64_t mergeBaseGeneration() const { return mergeBaseGeneration_; }
    // Tells the delegate when only an older working copy exists; once per cache.
    void checkLastVersion();

    // How a file that could be read was read: whether the tree holds every item the file held
    // (damage that still parses can drop some), and whether a newer storage version wrote it.
    struct Reading {
        bool whole = true;
        bool newer = false;
    };
    // Reads "<folder>/<name>.plist", asking the name again after putting a broken file aside. The
    // name block runs on the queue while this thread waits.
    ZKTreeItemPtr loadTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                       const std::string& folder, Reading* reading = nullptr);

    // The working copy as read from disk, kept beside it by the first store after the load, on the
    // queue like the write: "<file>.previous" when it loaded whole (replacing the one before), else a
    // time-stamped "<file>.partial-..." that nothing replaces. A store that cannot keep it writes
    // nothing and fails; the next store tries again.
    static constexpr const char* kPreviousSuffix = ".previous";

    std::string savePath() const { return dataSource_.savePath(); }
    // Whether the working copy last loaded came from a newer storage version: it is never written.
    bool isReadOnly() const { return readOnly_.has_value(); }

  private:
    struct PendingSave;
    // What a write puts in the file (none: nothing), encoded on the queue once from something
    // nothing changes any more; take a snapshot on this thread (of the live tree too).
    using Encode = std::shared_ptr<Encoding>;
    static Encode encodeOf(ZKTreeItemSnapshot::Ptr snapshot);
    void queueSave(Encode encode, SaveCompletion completion);
    // The merge base's store; none writes nothing (the backup is still kept when asked).
    void storeLastLoaded(Encode encode, bool replacingBackup, SaveCompletion completion);

    // On the queue: the loop of loadTreeItemFromFileWithGetNameBlock, and one file of it (null when
    // it is missing, none in `broken` when it could be read).
    ZKTreeItemPtr readTreeItemFromFileWithGetNameBlock(const std::function<std::string()>& name,
                                                       const std::string& folder, std::size_t limit,
                                                       Reading* reading) const;
    ZKTreeItemPtr readTreeItemFromFile(const std::string& name, const std::string& folder, std::size_t limit,
                                       std::optional<ZKError>* broken, Reading* reading) const;
    // Back on this thread: tells the delegate what the read found and carries an older or missing
    // working copy over to the current name.
    ZKTreeItemPtr sandboxItemRead(ZKTreeItemPtr item, const Reading& reading, bool hadCurrent);
    std::string lastLoadedPath(const char* extra = "") const;
    // On the queue: the merge base (written new and empty when there is none) and its backup.
    ZKTreeItemPtr readLastLoadedItem(std::size_t limit);
    ZKTreeItemPtr readLastLoadedItemBackup(std::size_t limit) const;
    // Runs a write on the queue and waits for it.
    std::optional<ZKError> write(const std::function<std::optional<ZKError>()>& store);
    // Runs the file work on the queue and waits for it.
    void onQueue(const std::function<void()>& work);
    // Hands the answer of queued work to the main thread, unless the cache is gone by then.
    void answer(std::function<void()> answer);
    // The working copy's write, waited for; refused while a newer version's file is open.
    std::optional<ZKError> writeSandbox(const Encode& encode);
    // On the queue: every write of the working copy, first keeping the file as read when a load
    // asked for it.
    std::optional<ZKError> storeSandbox(Encoding& encode, const std::string& path, std::size_t limit);
    std::string sandboxPath() const;

    enum class Keeping { Nothing, AsPrevious, Aside };

    ZKSyncDataCacheDataSource& dataSource_;
    ZKSyncDataCacheDelegate& delegate_;
    bool checkedLastVersion_ = false;
    Keeping keeping_ = Keeping::Nothing; // the queue's own: set behind the load, cleared once kept
    std::optional<ZKError> readOnly_; // why the working copy must not be written
    std::uint64_t mergeBaseGeneration_ = 0;
    std::shared_ptr<PendingSave> pending_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    // Declared last: destroyed first, it finishes the queued writes while the rest still exists.
    std::shared_ptr<SerialQueue> queue_;
};
