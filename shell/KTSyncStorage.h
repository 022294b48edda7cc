#pragma once

#include <memory>

class ZKTreeItem;

// What the sync storage reports to its owner. Every sync request ends with exactly one of
// finished or failed.
class KTSyncStorageDelegate {
  public:
    virtual ~KTSyncStorageDelegate() = default;
    virtual void treeItemNetworkStorageWillMerge() {}
    virtual void treeItemNetworkStorageDidMerge() {}
    // The tree was loaded or replaced.
    virtual void treeItemNetworkStorageDidUpdate() = 0;
    virtual void treeItemStartSync() {}
    virtual void treeItemFinishSync() = 0;
    virtual void treeItemFailedSync() = 0;
};

// Where the storage gets the tree it keeps and syncs.
class KTSyncStorageDataSource {
  public:
    virtual ~KTSyncStorageDataSource() = default;
    virtual std::shared_ptr<ZKTreeItem> itemForUpdate() = 0;
};

// The sync storage (ZKTreeItemNetworkStorage) as the shell drives it.
class KTSyncStorage {
  public:
    virtual ~KTSyncStorage() = default;

    // Both held weakly and cleared by the owner before it goes. Setting the data source requests a
    // sync of its own.
    virtual void setDelegate(KTSyncStorageDelegate* delegate) = 0;
    virtual void setDataSource(KTSyncStorageDataSource* dataSource) = 0;
    // Whether an account is logged in.
    virtual bool isLogin() const = 0;
    // Whether the tree was filled from the local copy.
    virtual bool didLoadFromLocalStorage() const = 0;
    // Fills the tree from the local copy and reports an update.
    virtual void loadFromSandbox() = 0;
    // A sync 0.1 s later, replacing a pending request.
    virtual void synchronize() = 0;
    // A sync at once when one is possible (logged in, none running, reachable); else nothing.
    virtual void synchronizeNow() = 0;
    // The tree changed: the local copy is written soon, whether or not a sync follows.
    virtual void itemDidChange() {}
    // Blocks until the local copies handed to a background writer are on disk.
    virtual void waitForWrites() {}
    // The quit's last step: writes what is not stored yet (a change after the quit's own save),
    // waits for the writer, then gives a cloud transfer under way at most `transferSeconds`.
    virtual void finishWrites(double /*transferSeconds*/) { waitForWrites(); }
};
