#include "app/model/NetworkSyncStorage.h"

#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "shell/DelayedCall.h"

#include <chrono>
#include <future>

NetworkSyncStorage::NetworkSyncStorage(std::string folder, UserDefaults& defaults,
                                       std::unique_ptr<ZKAbstractServerSide> serverSide,
                                       const ZKTreeItemClass& rootClass)
    : NetworkSyncStorage(std::make_unique<ZKTreeItemNetworkStorage>(std::move(folder), defaults,
                                                                    std::move(serverSide), rootClass)) {}

NetworkSyncStorage::NetworkSyncStorage(std::unique_ptr<ZKTreeItemNetworkStorage> engine)
    : engine_(std::move(engine)) {
    engine_->setDelegate(this);
}

NetworkSyncStorage::~NetworkSyncStorage() {
    engine_->setDelegate(nullptr);
    engine_->setDataSource(nullptr);
}

void NetworkSyncStorage::setDataSource(KTSyncStorageDataSource* dataSource) {
    dataSource_ = dataSource;
    // The engine requests a sync whenever its data source is set, so it needs one only while ours is.
    engine_->setDataSource(dataSource ? this : nullptr);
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

void NetworkSyncStorage::finishWrites(double transferSeconds) {
    engine_->saveAndWait();
    waitForWrites();
    if (transferSeconds <= 0) return;
    // An upload still on the transfer queue is the last copy of the user's latest changes on the
    // server; it gets what is left of the quit's time, and the quit never hangs on a stalled network.
    auto drained = std::make_shared<std::promise<void>>();
    std::future<void> done = drained->get_future();
    AWSS3CPPTransferUtility::syncQueue().async([drained] { drained->set_value(); });
    done.wait_for(std::chrono::duration<double>(transferSeconds));
}

void NetworkSyncStorage::itemDidChange() {
    engine_->itemDidChange();
    if (engine_->isItemConfiguring() || savePending_) return;
    savePending_ = true;
    postDelayedWhileAlive(alive_, kSaveDelay, [this] {
        savePending_ = false;
        // A sync that ended meanwhile may have stored the changes already.
        if (engine_->hasUserActionsAfterSandBoxItem()) engine_->saveNow();
    });
}

void NetworkSyncStorage::waitForWrites() {
    engine_->waitForWrites();
}
