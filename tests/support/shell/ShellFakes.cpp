#include "ShellFakes.h"

#include "ZKDate.h"

bool FakeDeepLinkEntry::deliver(const std::string& url) {
    if (!handler_) return false;
    handler_(url);
    return true;
}

bool FakeAutostart::setEnabled(bool value) {
    journal_.push_back(std::string("autostart.set ") + (value ? "on" : "off") + (failing ? " failed" : ""));
    if (failing) return false;
    enabled = value;
    return true;
}

void FakeKeyValueStore::observeExternalChanges(std::function<void()> handler) {
    journal_.push_back(handler ? "kvstore.observe" : "kvstore.stop");
    handler_ = std::move(handler);
}

void FakeWidgetReload::reloadAllWidgets() {
    journal_.push_back("widgets.reload");
    latest = ZKDate::date();
}

void FakeSyncStorage::setDataSource(KTSyncStorageDataSource* dataSource) {
    dataSource_ = dataSource;
    if (dataSource) journal_.push_back("storage.setDataSource");
}

void FakeSyncStorage::reportUpdate() {
    loaded_ = true;
    if (delegate_) delegate_->treeItemNetworkStorageDidUpdate();
}

void FakeSyncStorage::finishSync() {
    if (delegate_) delegate_->treeItemFinishSync();
}

void FakeSyncStorage::failSync() {
    if (delegate_) delegate_->treeItemFailedSync();
}
