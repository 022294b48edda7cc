#pragma once

#include "shell/KTSyncStorage.h"
#include "sync/ZKTreeItemNetworkStorage.h"

#include <memory>
#include <string>

// The sync engine as the shell drives it: passes the shell's requests on and the engine's reports
// back.
class NetworkSyncStorage final : public KTSyncStorage,
                                 public ZKTreeItemNetworkStorageDelegate,
                                 public ZKTreeItemNetworkStorageDataSourse {
  public:
    // An engine over that server side, keeping its local copies in `folder` and its numbers in
    // `defaults`.
    NetworkSyncStorage(std::string folder, UserDefaults& defaults,
                       std::unique_ptr<ZKAbstractServerSide> serverSide, const ZKTreeItemClass& rootClass);
    explicit NetworkSyncStorage(std::unique_ptr<ZKTreeItemNetworkStorage> engine);
    ~NetworkSyncStorage() override;

    ZKTreeItemNetworkStorage& engine() { return *engine_; }

    void setDelegate(KTSyncStorageDelegate* delegate) override { delegate_ = delegate; }
    void setDataSource(KTSyncStorageDataSource* dataSource) override;
    bool isLogin() const override { return engine_->isLogin(); }
    bool didLoadFromLocalStorage() const override { return engine_->didLoadFromLocalStorage(); }
    void loadFromSandbox() override { engine_->loadFromSandbox(); }
    void synchronize() override { engine_->synchronize(); }
    void synchronizeNow() override { engine_->synchronizeNow(); }
    // Writes the working copy kSaveDelay after the first change since the last write, so no change
    // waits for a sync (which never comes while logged out) to reach the disk. The engine's own
    // changes, while it loads or merges, are its to save.
    void itemDidChange() override;
    static constexpr double kSaveDelay = 1;
    void waitForWrites() override;
    // The local copies first (they hold every change), then the cloud transfers under way for at
    // most `transferSeconds`: an upload cut off is sent again by the next start's sync.
    void finishWrites(double transferSeconds) override;

    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override;
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override;
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override;
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override;
    void treeItemStartSync(ZKTreeItemNetworkStorage&) override;

  private:
    std::unique_ptr<ZKTreeItemNetworkStorage> engine_;
    KTSyncStorageDelegate* delegate_ = nullptr;
    KTSyncStorageDataSource* dataSource_ = nullptr;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool savePending_ = false;
};
