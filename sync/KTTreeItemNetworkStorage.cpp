/*
 * Adapts the general sync engine to the application's data tree. The two merge overrides wrap the
 * base class's work so that five settings are copied out of the tree before it and written back
 * after it. Root changes pass through a batch of the task container when the tree has one. Account
 * calls go to the server side made in the constructor, and a successful deletion also brings the
 * engine's own state to logged out.
 */
#include "sync/KTTreeItemNetworkStorage.h"

#include "settings/KTAppSettings.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"

namespace {

// The settings each device keeps for itself.
struct DeviceSettings {
    std::uint64_t soundPomodoroFinishedIndex = 0;
    std::uint64_t soundRestFinishedIndex = 0;
    bool chronometrSoundEnabled = false;
    float chronometerVolume = 0;
    float notificationsVolume = 0;

    // Gives nothing when the item is not the application's root or the root has no settings; the
    // caller then has nothing to put back.
    static std::optional<DeviceSettings> of(const ZKTreeItem& item) {
        const auto* root = dynamic_cast<const KTLocalDataTreeItem*>(&item);
        std::shared_ptr<KTAppSettings> settings = root ? root->settings() : nullptr;
        if (!settings) return std::nullopt;
        // The values are matched to the fields by position, so this order must follow the
        // declarations: swapping the two indexes or the two volumes would still compile.
        return DeviceSettings{settings->soundPomodoroFinishedIndex(), settings->soundRestFinishedIndex(),
                              settings->chronometrSoundEnabled(), settings->chronometerVolume(),
                              settings->notificationsVolume()};
    }

    // Into the item's settings as they are after the merge (it may have taken a new settings item).
    void restore(const ZKTreeItem& item) const {
        const auto* root = dynamic_cast<const KTLocalDataTreeItem*>(&item);
        std::shared_ptr<KTAppSettings> settings = root ? root->settings() : nullptr;
        if (!settings) return;
        settings->setSoundPomodoroFinishedIndex(soundPomodoroFinishedIndex);
        settings->setSoundRestFinishedIndex(soundRestFinishedIndex);
        settings->setChronometrSoundEnabled(chronometrSoundEnabled);
        settings->setChronometerVolume(chronometerVolume);
        settings->setNotificationsVolume(notificationsVolume);
    }
};

// Runs `operation` on the item, keeping this device's settings.
template <typename Operation> void keepingDeviceSettings(ZKTreeItem& item, Operation operation) {
    // The copy must be taken before the operation, which may overwrite or replace the settings.
    // With a volume of 0.3 here and 0.8 on the server, the operation may leave 0.8 in the item,
    // and the restore sets 0.3 again.
    const std::optional<DeviceSettings> kept = DeviceSettings::of(item);
    operation();
    if (kept) kept->restore(item);
}

} // namespace

// The server side is built here as a ZKAWSServerSide, which is what lets awsServerSide() use an
// unchecked static_cast. It shares the defaults with the base engine.
KTTreeItemNetworkStorage::KTTreeItemNetworkStorage(std::string folder, UserDefaults& defaults,
                                                   std::shared_ptr<ZKAWSStorage> storage,
                                                   KeyValueStore& keyValueStore)
    : ZKTreeItemNetworkStorage(std::move(folder), defaults,
                               std::make_unique<ZKAWSServerSide>(defaults, std::move(storage), keyValueStore),
                               KTLocalDataTreeItem::treeItemClass()) {}

void KTTreeItemNetworkStorage::setSyncService(int service) {
    syncService_ = service;
    if (awsServerSide().isLogin()) synchronizeNow();
}

// A merge prepared on the cache's queue calls this engine's merge hook, which must still be whole.
KTTreeItemNetworkStorage::~KTTreeItemNetworkStorage() {
    waitForWrites();
}

void KTTreeItemNetworkStorage::deleteAccountWithCompletion(Completion completion) {
    // The server side answers only while this engine, its owner, lives.
    awsServerSide().deleteAccountWithCompletion(
        [this, completion](bool success, const std::optional<ZKError>& error) {
            // The server side has already logged out by now, unless another login was made while
            // the deletion ran. In that case the engine is still logged in and the new session
            // must not be closed.
            if (success && !isLogin()) serverSideDidLogOut();
            if (completion) completion(success, error);
        });
}

void KTTreeItemNetworkStorage::configureItemWithServerVersion(ZKTreeItem& item, ZKTreeItem& server) const {
    // The qualified name calls the base version; a plain call would come back to this override
    // without end.
    keepingDeviceSettings(item, [&] { ZKTreeItemNetworkStorage::configureItemWithServerVersion(item, server); });
}

void KTTreeItemNetworkStorage::configureItemUsingMerge(ZKTreeItem& item, ZKTreeItem& server,
                                                       ZKTreeItem* base) const {
    keepingDeviceSettings(item, [&] { ZKTreeItemNetworkStorage::configureItemUsingMerge(item, server, base); });
}

void KTTreeItemNetworkStorage::configureRootItemConfigurationWithBlock(const std::function<void()>& block) {
    const auto root = std::dynamic_pointer_cast<KTLocalDataTreeItem>(item());
    const std::shared_ptr<KTTasksList> list = root ? root->tasksList() : nullptr;
    // Held: the change may take the container out of the tree.
    const std::shared_ptr<KTTasksContainer> tasks = list ? list->tasksContainer() : nullptr;
    // With no container to batch, the change goes straight to the base class.
    if (!tasks) return ZKTreeItemNetworkStorage::configureRootItemConfigurationWithBlock(block);
    tasks->performBatch([&] { ZKTreeItemNetworkStorage::configureRootItemConfigurationWithBlock(block); });
}
