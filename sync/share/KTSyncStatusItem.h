#pragma once

#include "model/ZKTreeItem.h"

// The status record beside the shared tree in the app group ("syncStatus.plist"): which role has
// not yet loaded the latest group file, and whether a process that is not the main device may make
// a first save. New items have all four flags off. Both processes read, change and write it back;
// the last writer wins (group-files.md).
class KTSyncStatusItem : public ZKTreeItem {
  public:
    explicit KTSyncStatusItem(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // ---- Persisted keys -------------------------------------------------------------------------
    bool needUpdateDevice() const { return needUpdateDevice_; }
    void setNeedUpdateDevice(bool value);
    bool needUpdateWatchApp() const { return needUpdateWatchApp_; }
    void setNeedUpdateWatchApp(bool value);
    bool needUpdateWidget() const { return needUpdateWidget_; }
    void setNeedUpdateWidget(bool value);
    // Only ever set: it stays until the status file is deleted.
    bool doesSyncFromExtentionsForbuded() const { return forbidden_; }
    void setDoesSyncFromExtentionsForbuded(bool value);

  private:
    bool needUpdateDevice_ = false;
    bool needUpdateWatchApp_ = false;
    bool needUpdateWidget_ = false;
    bool forbidden_ = false;
};
