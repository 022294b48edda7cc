/*
 * Forwards the shell's share and reload calls to static functions. The three share calls first
 * narrow the general tree item to the persisted root class and do nothing when that fails, while
 * the two widget calls need no root.
 */
#include "app/model/KTGroupShareAdapter.h"

#include "sync/share/KTExtentionsSyncManager.h"
#include "sync/share/WidgetKitHelper.h"
#include "tasks/KTLocalDataTreeItem.h"

namespace {
std::shared_ptr<KTLocalDataTreeItem> persistedRoot(const std::shared_ptr<ZKTreeItem>& root) {
    // The cast gives null for a null root too, so callers need no check of their own.
    return std::dynamic_pointer_cast<KTLocalDataTreeItem>(root);
}
} // namespace

void KTGroupShareAdapter::syncLocalDataStorage(const std::shared_ptr<ZKTreeItem>& root) {
    if (auto item = persistedRoot(root)) KTExtentionsSyncManager::syncLocalDataStorage(item);
}

void KTGroupShareAdapter::syncLocalDataStorageNow(const std::shared_ptr<ZKTreeItem>& root) {
    if (auto item = persistedRoot(root)) KTExtentionsSyncManager::syncLocalDataStorageNow(item);
}

void KTGroupShareAdapter::dataLoadedFromServer(const std::shared_ptr<ZKTreeItem>& root) {
    if (auto item = persistedRoot(root)) KTExtentionsSyncManager::dataLoadedFromServer(item);
}

void KTGroupShareAdapter::reloadAllWidgets() {
    WidgetKitHelper::reloadAllWidgets();
}

std::optional<double> KTGroupShareAdapter::latestReloadInit() const {
    return WidgetKitHelper::latestReloadInit();
}
