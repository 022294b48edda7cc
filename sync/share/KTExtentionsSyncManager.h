#pragma once

#include "platform/foundation/Scheduler.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class KTLocalDataTreeItem;
class KTSyncStatusItem;

// The app-group share: the app's tree copied to "groupStorage.plist" in the group folder, with a
// status record in "syncStatus.plist" (group-files.md), so the widget can show the timer without
// talking to the app. The same code runs in both processes; ProcessRole tells them apart:
// - the app (the main device) writes the tree after changes, debounced by 0.2 s, only when it
//   differs from the copy it last wrote, and asks for a widget reload after every share;
// - the widget loads the file into its own root before each timeline, and writes only a first
//   save while there is no group file and the status does not forbid it.
//
// The file is outside input. It is read whole and the root is configured only from a layout the
// root knows: a torn, damaged or unknown file leaves the root as it was, and the load reports the
// failure. In the app such a file reads as no base at all, so the next share rewrites it.
//
// Everything runs on the caller's thread (the main thread in both processes), synchronously except
// the debounced request; one mutex guards the last shared copy and the group file's reads and
// writes. The status record's read-modify-write is not otherwise locked: the last writer wins.
class KTExtentionsSyncManager {
  public:
    using Root = std::shared_ptr<KTLocalDataTreeItem>;
    using Completion = std::function<void()>;

    static constexpr const char* kGroupStorageFileName = "groupStorage";
    static constexpr const char* kSyncStatusFileName = "syncStatus";
    static constexpr const char* kDataWillLoadNotification =
        "KTExtentionsSyncManagerDataWillLoadNotification";
    static constexpr const char* kDataDidLoadNotification = "KTExtentionsSyncManagerDataDidLoadNotification";
    static constexpr const char* kDataWasChangedNotification =
        "KTExtentionsSyncManagerDataWasChangedLoadNotification";
    static constexpr const char* kFixMigrationKey = "FixMigrationBug_1_0_to_1_6";
    static constexpr double kDebounce = 0.2;

    // ---- Roles and places -----------------------------------------------------------------------
    static bool isMainDevice();
    static bool isWatchApp();
    static bool isWidget();
    // Not the main device and nothing loaded (or first-saved) since the start or the last
    // setNeedLoadDataFromStorage.
    static bool doesAppNeedMakeFirstLoading();
    static bool needUpdateLocalVersion() { return false; }
    static std::string groupFolderPath();

    // ---- Requests -------------------------------------------------------------------------------
    // A share 0.2 s later on the main scheduler, replacing one still waiting. No file work now.
    static void syncLocalDataStorage(const Root& item);
    // A share now (a load first where this process must load, else a write when the tree changed
    // since the last share). With the busy test, a share arriving while one runs becomes a
    // debounced request. False only when a load met a group file it could not use: the root is
    // then unchanged.
    static bool syncLocalDataStorageNow(const Root& item, bool checkLoadingState = true);
    // After the cloud sync loaded data: the status says the device is current and the others are
    // not, the tree is saved when it changed, and (in the app) the widget is asked to reload.
    static void dataLoadedFromServer(const Root& item);
    // The next share of a process that is not the main device loads the group file first.
    static void setNeedLoadDataFromStorage();

    // ---- Steps of the share (each runs `completion` once before it returns) ----------------------
    static bool configureLocalDataTreeItemWithGroupStorage(const Root& item, const Completion& completion);
    static bool saveLocalDataTreeItemToGroupStorage(const Root& item, const Completion& completion);
    static void setLocalDataTreeItem(const Root& item, const Completion& completion);
    static bool hasUserActionsBetweenVersionAndSaved(const Root& item);
    // The tree as this process last wrote or read it, read from the group file on first use (a new
    // root when there is none); none while the file cannot be used.
    static Root localDataTreeItem();

    // ---- Status record --------------------------------------------------------------------------
    // After a write (true: the other roles must load) or a load (false: this role is current).
    static void setNeedLoading(bool need);
    static void updateSyncStatusWithBlock(const std::function<void(KTSyncStatusItem&)>& block);
    static std::shared_ptr<KTSyncStatusItem> syncStatusItem();

    // The start-up step each process runs once: with no group file the status forbids first
    // saves; otherwise, once per defaults domain, a group file of no known layout is deleted with
    // the status file.
    static void load();

    // Test seam: forgets this process's share state, as a new process would start.
    static void resetForTesting();

  private:
    KTExtentionsSyncManager() = default;
    static KTExtentionsSyncManager& instance();

    // The completion of one share: takes over a waiting request, then (app) asks for a reload.
    static Completion shareCompletion(const Root& item);
    // Configures the item from the group file when the file is whole and of a known layout.
    static bool configureFromGroupFile(KTLocalDataTreeItem& item);
    static Root readGroupFile();
    static bool groupFileExists();

    std::mutex mutex_; // guards lastSyncedItem_ and the group file
    Root lastSyncedItem_;
    int isLoading_ = 0;
    bool pendingRequest_ = false;
    CancelHandle pendingCall_;
    bool loaded_ = false;
};
