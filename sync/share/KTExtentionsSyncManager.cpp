/*
 * Keeps a copy of the data tree in a group folder, writing it from the live tree or filling the
 * live tree from it. A change raises `changes_` and starts a delayed request, which ends in
 * syncLocalDataStorageNow: it loads the group file or hands a snapshot to the writer. `shared_`
 * remembers the root and change count the file matches, so an unchanged tree is not written again.
 * Writes and an extension's first load run on one serial queue and report back on the main thread,
 * where this state is changed; `mutex_` keeps reads and writes of the tree file apart.
 */
#include "sync/share/KTExtentionsSyncManager.h"

#include "model/PlistFile.h"
#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "model/ZKTreeItemTakeOver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRole.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/ZKLog.h"
#include "sync/share/KTSyncStatusItem.h"
#include "sync/share/WidgetKitHelper.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "util/FreedHeapBound.h"
#include "util/RunOnce.h"

#include <cstdio>

using Root = KTExtentionsSyncManager::Root;
using Completion = KTExtentionsSyncManager::Completion;

// The writer gets the same queue that the loads use, so a load and a write run in the order they
// were queued. `queue_` must be declared before `writer_`, since members are initialised in
// declaration order.
KTExtentionsSyncManager::KTExtentionsSyncManager()
    : queue_(SerialQueue::create("trellune-group-share")), writer_(queue_) {}

KTExtentionsSyncManager& KTExtentionsSyncManager::instance() {
    static KTExtentionsSyncManager shared;
    return shared;
}

// The timer is cancelled and the writes are finished before the state is cleared. Completions
// already posted to the main thread still carry the old generation and drop out when they run, so
// they cannot lower the zeroed `isLoading_` below 0.
void KTExtentionsSyncManager::resetForTesting() {
    KTExtentionsSyncManager& self = instance();
    self.pendingCall_.cancel();
    self.writer_.waitForWrites();
    ++self.generation_;
    self.changes_ = 0;
    self.shared_.reset();
    self.isLoading_ = 0;
    self.pendingRequest_ = false;
    self.pendingCall_ = CancelHandle();
    self.pendingRoot_.reset();
    self.loaded_ = false;
}

// Both parts must match: the same count on another root says nothing about the file. A root that
// has been freed locks to null and so matches no live item.
bool KTExtentionsSyncManager::Stamp::holds(const Root& item, std::uint64_t count) const {
    return changes == count && root.lock() == item;
}

// ---- Roles and places ---------------------------------------------------------------------------

bool KTExtentionsSyncManager::isMainDevice() {
    return ProcessRole::isMainDevice();
}
bool KTExtentionsSyncManager::isWatchApp() {
    return ProcessRole::isWatchApp();
}
bool KTExtentionsSyncManager::isWidget() {
    return ProcessRole::isWidget();
}

bool KTExtentionsSyncManager::doesAppNeedMakeFirstLoading() {
    return !isMainDevice() && !instance().loaded_;
}

std::string KTExtentionsSyncManager::groupFolderPath() {
    return Paths::group();
}

bool KTExtentionsSyncManager::groupFileExists() {
    return PlistFile::doesPlistWithFileNameExist(kGroupStorageFileName, groupFolderPath());
}

// ---- Requests -----------------------------------------------------------------------------------

void KTExtentionsSyncManager::syncLocalDataStorage(const Root& item) {
    // Counted here and not in request(), which also puts off a share without any new change to the
    // tree.
    ++instance().changes_;
    request(item);
}

// Each call cancels the one before and starts the delay again, so a burst of changes ends in one
// share. The item is held weakly: a waiting request does not keep the tree alive, and does nothing
// once it is gone.
void KTExtentionsSyncManager::request(const Root& item) {
    KTExtentionsSyncManager& self = instance();
    self.pendingCall_.cancel();
    std::weak_ptr<KTLocalDataTreeItem> weakItem = item;
    self.pendingCall_ = Scheduler::main().postDelayed(kDebounce, [weakItem] {
        // Cleared before the share starts. If a share is still running, the call below makes a new
        // request and sets the flag again; clearing it afterwards would lose that request.
        instance().pendingRequest_ = false;
        if (Root root = weakItem.lock()) syncLocalDataStorageNow(root);
    });
    self.pendingRequest_ = true;
    self.pendingRoot_ = item;
}

bool KTExtentionsSyncManager::syncLocalDataStorageNow(const Root& item, bool checkLoadingState) {
    KTExtentionsSyncManager& self = instance();
    // While a share runs, this one is put off and the answer is true, although nothing has been
    // read or written yet. Callers that must go ahead regardless pass `checkLoadingState` as
    // false.
    if (checkLoadingState && self.isLoading_ != 0) {
        request(item);
        return true;
    }
    const Completion completion = shareCompletion(item);
    // A counter and not a flag, because a completion can start the next share before it ends its
    // own: 1 becomes 2, the outer completion brings it back to 1 and the inner one to 0. Both ways
    // below run `completion`, at once or after the write, which balances this increment.
    ++self.isLoading_;
    if (needUpdateLocalVersion() || doesAppNeedMakeFirstLoading())
        return configureLocalDataTreeItemWithGroupStorage(item, completion);
    return saveLocalDataTreeItemToGroupStorage(item, completion);
}

// Builds the end of a share: it starts a request that was waiting, then counts this share as done.
// It keeps `item` alive until then, and must run once for each increment of `isLoading_`, or later
// shares would be put off without end.
Completion KTExtentionsSyncManager::shareCompletion(const Root& item) {
    return [item] {
        KTExtentionsSyncManager& self = instance();
        if (self.pendingRequest_) {
            self.pendingRequest_ = false;
            self.pendingCall_.cancel();
            // The loading check is skipped because this share is still counted in `isLoading_`;
            // with the check, the request would just be put off again.
            syncLocalDataStorageNow(item, false);
        }
        --self.isLoading_;
        if (isMainDevice()) WidgetKitHelper::reloadAllWidgets();
    };
}

// Turns a request still in its delay into a share at once, then blocks until the queue has written
// it. The completions are posted by then but run later, when the main thread gets to them.
void KTExtentionsSyncManager::finishWrites() {
    KTExtentionsSyncManager& self = instance();
    if (self.pendingRequest_) {
        self.pendingRequest_ = false;
        self.pendingCall_.cancel();
        if (Root root = self.pendingRoot_.lock()) syncLocalDataStorageNow(root, false);
    }
    waitForWrites();
}

void KTExtentionsSyncManager::waitForWrites() {
    instance().writer_.waitForWrites();
}

void KTExtentionsSyncManager::dataLoadedFromServer(const Root& item) {
    // The load filled the tree while it was loading, which announces nothing.
    ++instance().changes_;
    updateSyncStatusWithBlock([](KTSyncStatusItem& status) {
        status.setNeedUpdateDevice(false);
        status.setNeedUpdateWatchApp(true);
        status.setNeedUpdateWidget(true);
    });
    // This share is not counted in `isLoading_`, so its completion must not lower the counter and
    // shareCompletion would be wrong here.
    saveLocalDataTreeItemToGroupStorage(item, [] {
        if (isMainDevice()) WidgetKitHelper::reloadAllWidgets();
    });
}

void KTExtentionsSyncManager::setNeedLoadDataFromStorage() {
    instance().loaded_ = false;
}

void KTExtentionsSyncManager::loadDataFromStorage(const Root& item, Loaded loaded) {
    setNeedLoadDataFromStorage();
    KTExtentionsSyncManager& self = instance();
    // Reading on the queue is for a process that still needs its first load, with a file present
    // and no share running. Otherwise the usual share is made and `loaded` is called before this
    // method returns.
    if (self.isLoading_ != 0 || !doesAppNeedMakeFirstLoading() || !groupFileExists()) {
        loaded(syncLocalDataStorageNow(item));
        return;
    }
    const Completion completion = shareCompletion(item);
    ++self.isLoading_;
    NotificationCenter::defaultCenter().post(kDataWillLoadNotification);
    // The folder and the generation are taken now, on the main thread, so the queue needs no state
    // of the manager but the mutex inside readGroupFile.
    self.queue_->async([item, completion, loaded = std::move(loaded), generation = self.generation_,
                        folder = groupFolderPath()]() mutable {
        Root read = readGroupFile(folder);
        // The parse's buffers are freed by now: their pages go back before the tree goes live.
        handBackFreedHeap();
        Scheduler::main().post(
            [item, completion, loaded = std::move(loaded), generation, read = std::move(read)] {
                // A reset during the read drops the tree; neither `completion` nor `loaded` is
                // called, as the counter has already been zeroed.
                if (generation != instance().generation_) return;
                // The tree is taken over before `completion` runs: that sets `loaded_`, so a
                // waiting request started by the completion does not go back to a first load.
                const bool usable = takeLoadedTree(item, read);
                completion();
                loaded(usable);
                // The tree the item held before was freed in the take-over.
                instance().queue_->async(handBackFreedHeap);
            });
    });
}

// ---- Steps of the share -------------------------------------------------------------------------

bool KTExtentionsSyncManager::saveLocalDataTreeItemToGroupStorage(const Root& item,
                                                                  const Completion& completion) {
    // A process that has not loaded yet must not overwrite an existing group file with its own
    // tree, so it loads instead. The load comes back here only if the file is missing, so the two
    // do not call each other in circles while the file's presence stays the same.
    if (doesAppNeedMakeFirstLoading()) {
        if (groupFileExists()) {
            ZKLog::log("WARNING::Load data before make first save");
            return configureLocalDataTreeItemWithGroupStorage(item, completion);
        }
        // With no file and the ban set, nothing is written. `loaded_` stays false, so the next
        // share asks the same questions again.
        if (syncStatusItem()->doesSyncFromExtentionsForbuded()) {
            completion();
            return true;
        }
        setLocalDataTreeItem(item, [completion] {
            instance().loaded_ = true;
            completion();
        });
        return true;
    }
    // An unchanged tree skips the write, but the completion still has to run so that the share is
    // counted as done.
    if (hasUserActionsBetweenVersionAndSaved(item))
        setLocalDataTreeItem(item, completion);
    else
        completion();
    return true;
}

void KTExtentionsSyncManager::setLocalDataTreeItem(const Root& item, const Completion& completion) {
    KTExtentionsSyncManager& self = instance();
    // What the file holds once this write lands: changes counted after it are still to write.
    const Stamp written{item, self.changes_};
    ZKTreeItemSnapshot::Ptr snapshot = item->snapshot();
    setNeedLoading(true);
    // The path is asked here: the environment is the main thread's to read.
    const std::string path = PlistFile::plistFullPathWithPath(groupFolderPath(), kGroupStorageFileName);
    auto write = [path](const ZKTreeItemSnapshot& tree) { return writeGroupFile(tree, path); };
    self.writer_.write(
        std::move(snapshot), std::move(write),
        [written, generation = self.generation_, completion](const std::optional<ZKError>& error) {
            KTExtentionsSyncManager& self = instance();
            // Belongs to a state that was reset since: neither the stamp nor the counter may be
            // touched.
            if (generation != self.generation_) return;
            if (error) {
                // The stamp stays what the file still holds, so the next share writes again.
                ZKLog::log("SAVE::The widget's copy of the tree was not written: %s", error->message.c_str());
                std::fprintf(stderr, "trellune: the widget's copy of the tree was not written: %s\n",
                             error->message.c_str());
            } else {
                // When one write answers several snapshots, their completions run in the order of
                // handing over, so the newest stamp is the one that remains.
                self.shared_ = written;
            }
            // Marked a second time, since another role may have loaded the older file after the
            // first mark and cleared its own flag. Without this it would not learn of the new
            // file.
            setNeedLoading(true);
            completion();
        });
}

std::optional<ZKError> KTExtentionsSyncManager::writeGroupFile(const ZKTreeItemSnapshot& snapshot,
                                                               const std::string& path) {
    // Encoded before the lock is taken, so a reader on the main thread waits for the file access
    // and not for the encoding.
    const PropertyList::EncodeResult encoded = ZKTreeItemDictionary::toBinaryPropertyList(snapshot);
    std::lock_guard lock(instance().mutex_);
    return PlistFile::writeEncodedPlistFile(encoded, path);
}

// Loads on the calling thread, or saves when there is no file to load. The completion runs even if
// the file proves unusable; the result then is false and the item keeps what it had.
bool KTExtentionsSyncManager::configureLocalDataTreeItemWithGroupStorage(const Root& item,
                                                                         const Completion& completion) {
    if (!groupFileExists()) return saveLocalDataTreeItemToGroupStorage(item, completion);
    NotificationCenter::defaultCenter().post(kDataWillLoadNotification);
    const bool loaded = takeLoadedTree(item, readGroupFile(groupFolderPath()));
    completion();
    return loaded;
}

bool KTExtentionsSyncManager::takeLoadedTree(const Root& item, const Root& read) {
    // Nothing is marked as loaded here, so a process that needed its first load still needs it.
    if (!read) return false;
    KTExtentionsSyncManager& self = instance();
    // The app's screens keep its items, which must stay the same objects; the widget keeps none,
    // so it takes the read tree over rather than copying it.
    if (isMainDevice())
        item->configureWithItem(*read);
    else
        ZKTreeItemTakeOver::takeOverTree(*item, *read);
    setNeedLoading(false);
    // Stamped after the tree was filled, so a change counted during the filling is covered and the
    // data just read is not written straight back.
    self.shared_ = Stamp{item, self.changes_};
    self.loaded_ = true;
    NotificationCenter::defaultCenter().post(kDataDidLoadNotification);
    return true;
}

// Answers null when the file has no known layout, its root is of another class or memory runs out.
// It is called from the main thread and from the queue, which is why it takes the lock.
Root KTExtentionsSyncManager::readGroupFile(const std::string& folder) {
    std::lock_guard lock(instance().mutex_);
    try {
        ZKTreeItemPlistFile::ItemRead read = ZKTreeItemPlistFile::readItem(
            kGroupStorageFileName, folder, KTLocalDataTreeItem::treeItemClass());
        if (read.error)
            ZKLog::log("WARNING::The shared tree cannot be read: %s", read.error->message.c_str());
        return std::dynamic_pointer_cast<KTLocalDataTreeItem>(read.item);
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        ZKLog::log("WARNING::The shared tree has no known layout: %s", failure.what());
    } catch (const std::bad_alloc&) {
        ZKLog::log("WARNING::Not enough memory to read the shared tree");
    }
    return nullptr;
}

// An empty `shared_` means the file's content is unknown, so a write is due. With a stamp at 7, a
// change made during the write raises `changes_` to 8, the stamp no longer holds and the next
// share writes again.
bool KTExtentionsSyncManager::hasUserActionsBetweenVersionAndSaved(const Root& item) {
    const KTExtentionsSyncManager& self = instance();
    return !self.shared_ || !self.shared_->holds(item, self.changes_);
}

// ---- Status record ------------------------------------------------------------------------------

void KTExtentionsSyncManager::setNeedLoading(bool need) {
    // The first role that holds, in the order main device, watch app, widget, is this process's.
    const int own = isMainDevice() ? 0 : isWatchApp() ? 1 : isWidget() ? 2 : -1;
    // A process without one of the three roles marks nothing and posts no notification.
    if (own < 0) return;
    updateSyncStatusWithBlock([need, own](KTSyncStatusItem& status) {
        // After a write the other roles must load; after a load this one is current.
        for (int role = 0; role < 3; ++role) {
            // For the watch app `own` is 1: after a write role 1 is skipped and roles 0 and 2 are
            // set to true; after a load those two are skipped and role 1 is set to false.
            if (need ? role == own : role != own) continue;
            if (role == 0) status.setNeedUpdateDevice(need);
            if (role == 1) status.setNeedUpdateWatchApp(need);
            if (role == 2) status.setNeedUpdateWidget(need);
        }
    });
    if (need) NotificationCenter::defaultCenter().post(kDataWasChangedNotification);
}

// The record is read afresh, changed and written whole, so flags that another process saved
// earlier are carried over and not replaced by old values from memory.
void KTExtentionsSyncManager::updateSyncStatusWithBlock(const std::function<void(KTSyncStatusItem&)>& block) {
    const std::shared_ptr<KTSyncStatusItem> status = syncStatusItem();
    block(*status);
    ZKTreeItemPlistFile::saveToFile(*status, kSyncStatusFileName, groupFolderPath());
}

std::shared_ptr<KTSyncStatusItem> KTExtentionsSyncManager::syncStatusItem() {
    auto status = ZKTreeItem::create<KTSyncStatusItem>();
    // A missing or unreadable record reads as a new one; the next change writes it whole.
    ZKTreeItemPlistFile::configureWithFile(*status, kSyncStatusFileName, groupFolderPath());
    return status;
}

// ---- Start-up -----------------------------------------------------------------------------------

void KTExtentionsSyncManager::load() {
    // Without a group file there is nothing to check; the ban keeps a process that has not loaded
    // yet from creating the file out of its own tree.
    if (!groupFileExists()) {
        updateSyncStatusWithBlock(
            [](KTSyncStatusItem& status) { status.setDoesSyncFromExtentionsForbuded(true); });
        return;
    }
    completeBlockOnce(
        [] {
            KTExtentionsSyncManager& self = instance();
            // Queued ahead of any write, so a deletion never meets a file written after the check.
            self.queue_->async([folder = groupFolderPath()] {
                // Becomes true only for an unknown layout. Every other failure ends in the
                // catch-all below and leaves the file in place.
                bool unknown = false;
                try {
                    std::lock_guard lock(instance().mutex_);
                    // A file that cannot be read is left alone; only a layout no root knows throws.
                    ZKTreeItemPlistFile::readItem(kGroupStorageFileName, folder,
                                                  KTLocalDataTreeItem::treeItemClass());
                } catch (const ZKTreeItem_Exception_ConfigurationFailed&) {
                    unknown = true;
                } catch (...) {
                }
                // The tree read for the check is freed: its pages go back.
                handBackFreedHeap();
                if (!unknown) return;
                // A new record that forbids first saves replaces the old one before the tree goes:
                // a load that finds no group file finds the ban too, and makes no first save.
                auto status = ZKTreeItem::create<KTSyncStatusItem>();
                status->setDoesSyncFromExtentionsForbuded(true);
                if (ZKTreeItemPlistFile::saveToFile(*status, kSyncStatusFileName, folder))
                    std::remove(PlistFile::plistFullPathWithPath(folder, kSyncStatusFileName).c_str());
                std::remove(PlistFile::plistFullPathWithPath(folder, kGroupStorageFileName).c_str());
            });
        },
        kFixMigrationKey);
}
