#include "app/model/NetworkSyncStorage.h"

#include "shell/DelayedCall.h"

NetworkSyncStorage::NetworkSyncStorage(std::string folder, UserDefaults& defaults,
                                       std::unique_ptr<ZKAbstractServerSide> serverSide,
                                       const ZKTreeItemClass& rootClass)
    : engine_(std::move(folder), defaults, std::move(serverSide), rootClass) {
    engine_.setDelegate(this);
}

NetworkSyncStorage::~NetworkSyncStorage() {
    engine_.setDelegate(nullptr);
    engine_.setDataSource(nullptr);
}

void NetworkSyncStorage::setDataSource(KTSyncStorageDataSource* dataSource) {
    dataSource_ = dataSource;
    // The engine requests a sync whenever its data source is set, so it needs one only while ours is.
    engine_.setDataSource(dataSource ? this : nullptr);
}

ZKTreeItemPtr NetworkSyncStorage::itemForUpdate(ZKTreeItemNetworkStorage&) {
    return dataSource_ ? dataSource_->itemForUpdate() : nullptr;
}

void NetworkSyncStorage::treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) {
    if (delegate_) delegate_->treeItemNetworkStorageDidUpdate();
}

void NetworkSyncStorage::treeItemFailedSync(ZKTreeItemNetworkStorage&) {
    if (delegate_) delegate_->treeItemFailedSync();
}

void NetworkSyncStorage::treeItemFinishSync(ZKTreeItemNetworkStorage&) {
    if (delegate_) delegate_->treeItemFinishSync();
}

void NetworkSyncStorage::treeItemStartSync(ZKTreeItemNetworkStorage&) {
    if (delegate_) delegate_->treeItemStartSync();
}

void NetworkSyncStorage::finishWrites() {
    if (engine_.hasUserActionsAfterSandBoxItem()) engine_.saveNow();
    engine_.waitForWrites();
}

void NetworkSyncStorage::itemDidChange() {
    engine_.itemDidChange();
    if (engine_.isItemConfiguring() || savePending_) return;
    savePending_ = true;
    postDelayedWhileAlive(alive_, kSaveDelay, [this] {
        savePending_ = false;
        // A sync that ended meanwhile may have stored the changes already.
        if (engine_.hasUserActionsAfterSandBoxItem()) engine_.saveNow();
    });
}
