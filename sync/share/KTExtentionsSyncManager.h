#pragma once

#include "platform/foundation/Scheduler.h"
#include "sync/share/GroupShareWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class KTLocalDataTreeItem;
class KTSyncStatusItem;

// The app-group share: the app's tree copied to "groupStorage.plist" in the group folder, with a
// status record in "syncStatus.plist" (group-files.md), so the widget can show the timer without
// talking to the app. The same code runs in both processes; ProcessRole tells them apart:
// - the app (the main device) writes the tree after changes, debounced by 0.2 s, only when it
//   changed since its last write, and asks for a widget reload after every share;
// - the widget loads the file into its own root before each timeline, and writes only a first
//   save while there is no group file and the status does not forbid it.
//
// The file is outside input. It is read item by item into a new root, which the root takes over
// only when it is of a layout the root knows: a torn, damaged or unknown file leaves the root as it was, and
// the load reports the failure. The app's first share of a run always writes, so it rewrites such a file.
//
// "Changed" is a count, not a comparison: every change the model announces (the debounced
// request) and every load from the server counts, and a share writes when the count or the root
// differs from what the last write held. The share takes the tree's snapshot (the save's too: only
// what changed is built anew) and hands it to a queue of its own, which encodes and writes it; the
// completion, the status record and the reload come back on the main thread. A share asked for
// while one is under way waits for its completion. The widget's load before a timeline reads the
// file on that queue too (loadDataFromStorage). Everything else runs on the main thread (in both
// processes); one mutex guards the group file's reads and writes. The status record's
// read-modify-write is not otherwise locked: the last writer wins.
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
    // The tree changed: a share 0.2 s later on the main scheduler, replacing one still waiting. No
    // file work now.
    static void syncLocalDataStorage(const Root& item);
    // A share now (a load first where this process must load, else a write when the tree changed
    // since the last share). With the busy test, a share arriving while one runs becomes a
    // debounced request. False only when a load met a group file it could not use: the root is
    // then unchanged.
    static bool syncLocalDataStorageNow(const Root& item, bool checkLoadingState = true);
    // After the cloud sync loaded data into the tree (a change): the status says the device is
    // current and the others are not, the tree is saved, and (in the app) the widget is asked to
    // reload.
    static void dataLoadedFromServer(const Root& item);
    // The next share of a process that is not the main device loads the group file first.
    static void setNeedLoadDataFromStorage();
    // setNeedLoadDataFromStorage and a share, with the group file read (item by item) on the
    // share's queue: the main thread only takes the read tree over. `loaded` runs once on the main
    // thread when the share ended: false only when the group file could not be used (the root is
    // then unchanged). Without a group file, or while a share is under way, it is
    // syncLocalDataStorageNow.
    using Loaded = std::function<void(bool usable)>;
    static void loadDataFromStorage(const Root& item, Loaded loaded);

    // The quit: a request still waiting for its debounce is shared now, then every write handed
    // over lands. Their completions are left to a main loop that no longer runs.
    static void finishWrites();
    // Blocks until every write handed over so far is on disk (or failed); completions still come
    // through the main scheduler.
    static void waitForWrites();

    // ---- Steps of the share ---------------------------------------------------------------------
    // Each runs `completion` once on the main thread: before it returns, or once its write ended.
    static bool configureLocalDataTreeItemWithGroupStorage(const Root& item, const Completion& completion);
    static bool saveLocalDataTreeItemToGroupStorage(const Root& item, const Completion& completion);
    // Hands the tree's snapshot to the writer.
    static void setLocalDataTreeItem(const Root& item, const Completion& completion);
    // Whether the item changed since the group file last held it as this process wrote or read it:
    // always before the first write or load of the process.
    static bool hasUserActionsBetweenVersionAndSaved(const Root& item);

    // ---- Status record --------------------------------------------------------------------------
    // After a write (true: the other roles must load) or a load (false: this role is current).
    static void setNeedLoading(bool need);
    static void updateSyncStatusWithBlock(const std::function<void(KTSyncStatusItem&)>& block);
    static std::shared_ptr<KTSyncStatusItem> syncStatusItem();

    // The start-up step each process runs once: with no group file the status forbids first
    // saves; otherwise, once per defaults domain, a group file of no known layout is deleted with
    // the status file. The file is read, and deleted where need be, on the share's queue ahead of
    // any load or write; there the status file is replaced by a new one that forbids first saves
    // before the group file goes.
    static void load();

    // Test seam: lets the writes handed over land, then forgets this process's share state, as a
    // new process would start; completions still on their way are dropped.
    static void resetForTesting();

  private:
    KTExtentionsSyncManager();
    static KTExtentionsSyncManager& instance();

    // The tree the group file holds, as this process last wrote or read it.
    struct Stamp {
        std::weak_ptr<KTLocalDataTreeItem> root;
        std::uint64_t changes = 0;
        bool holds(const Root& item, std::uint64_t count) const;
    };

    // The debounced share, without counting a change.
    static void request(const Root& item);
    // The encoded tree into the group file at `path`, under the file's lock; on the writer's queue.
    static std::optional<ZKError> writeGroupFile(const ZKTreeItemSnapshot& snapshot, const std::string& path);

    // The completion of one share: takes over a waiting request, then (app) asks for a reload.
    static Completion shareCompletion(const Root& item);
    // The group file's tree, read item by item; none when it is missing, damaged or of no known
    // layout (logged). Any thread: the folder is asked on the main thread.
    static Root readGroupFile(const std::string& folder);
    // The load's end once a tree was read (none: the file could not be used): the item takes it
    // over, and the state and the status say it is loaded.
    static bool takeLoadedTree(const Root& item, const Root& read);
    static bool groupFileExists();

    std::mutex mutex_;          // guards the group file
    std::uint64_t changes_ = 0; // changes announced and loads, since the process started
    std::optional<Stamp> shared_;
    std::uint64_t generation_ = 0; // a reset's completions still on their way are dropped
    int isLoading_ = 0;
    bool pendingRequest_ = false;
    CancelHandle pendingCall_;
    std::weak_ptr<KTLocalDataTreeItem> pendingRoot_;
    bool loaded_ = false;
    // The writes' and the background loads' queue, one after another.
    std::shared_ptr<SerialQueue> queue_;
    // Last: destroyed first, it finishes its writes while the rest still exists.
    GroupShareWriter writer_;
};
