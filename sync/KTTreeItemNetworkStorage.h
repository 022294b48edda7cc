#pragma once

#include "platform/foundation/KeyValueStore.h"
#include "sync/ZKAWSServerSide.h"
#include "sync/ZKTreeItemNetworkStorage.h"

#include <memory>
#include <string>

// The sync engine the application runs: the application's root (KTLocalDataTreeItem), the
// versioned file names with the ".aws" merge base, and the cloud server side. Each device keeps
// its own sounds, ticking switch and volumes: a merge or a take-over from the server leaves those
// five settings as they were on this device; every other setting travels.
class KTTreeItemNetworkStorage : public ZKTreeItemNetworkStorage {
  public:
    // `storage`: the process's account client; `keyValueStore` must outlive the engine.
    KTTreeItemNetworkStorage(std::string folder, UserDefaults& defaults, std::shared_ptr<ZKAWSStorage> storage,
                             KeyValueStore& keyValueStore);
    ~KTTreeItemNetworkStorage() override;

    ZKAWSServerSide& awsServerSide() { return static_cast<ZKAWSServerSide&>(serverSide()); }
    int syncService() const { return syncService_; }
    // Syncs at once while logged in; the server side stays the same whatever the value.
    void setSyncService(int service);

    bool isPasswordValid(const std::string& password) override { return awsServerSide().isPasswordValid(password); }
    // The server side deletes the account and, on success, logs out as logOut does.
    void deleteAccountWithCompletion(Completion completion) override;
    void reLogin() { awsServerSide().reLogin(); }

  protected:
    void configureItemWithServerVersion(ZKTreeItem& item, ZKTreeItem& server) const override;
    void configureItemUsingMerge(ZKTreeItem& item, ZKTreeItem& server, ZKTreeItem* base) const override;
    // One batch of the task container: its cached lists and the filter pass over every task are
    // brought up to date once at the end, not for each list and hook the change reaches.
    void configureRootItemConfigurationWithBlock(const std::function<void()>& block) override;

  private:
    int syncService_ = 1;
};
