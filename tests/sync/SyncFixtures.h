#pragma once

#include "platform/foundation/UserDefaults.h"
#include "sync/ZKTreeItemNetworkStorage.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/sync/InMemoryServer.h"

#include <memory>
#include <string>
#include <vector>

// The tree root of the sync tests: a fixed id, always a group, and a storage version that a
// stored copy must carry (a dictionary without one is of no known layout).
class SyncRoot : public ZKTreeItem {
  public:
    explicit SyncRoot(Creation c) : ZKTreeItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    void setDefaultValues() override { setVersionNumber(6); }
    void configureWithDictionary(const Value& dictionary,
                                 const ZKTreeItemConvertationToNSDictionaryOption& options) override;

    // Whole-tree comparisons made so far, for tests of what an idle sync costs.
    bool hasUserActionAfterBaseVersion(const ZKTreeItem* base) const override {
        ++comparisons;
        return ZKTreeItem::hasUserActionAfterBaseVersion(base);
    }
    static inline int comparisons = 0;

    std::int64_t versionNumber() const { return versionNumber_; }
    void setVersionNumber(std::int64_t version) { storeProperty("versionNumber", versionNumber_, version); }

  private:
    std::int64_t versionNumber_ = 0;
};

// A stored root of that version holding records with the ids.
ZKTreeItemPtr syncRoot(const std::vector<std::string>& recordIds = {}, std::int64_t version = 6);
// The archive of a tree as a server holds it.
Value::Data archive(const ZKTreeItem& item);
// The ids of a tree's records in order, with their texts: "a=x,b".
std::string contents(const ZKTreeItem& root);

// What a delegate heard, in order: "update", "finish", "fail", "start", "login", "signout".
class RecordingDelegate : public ZKTreeItemNetworkStorageDelegate, public ZKTreeItemNetworkStorageDataSourse {
  public:
    ZKTreeItemPtr root = SyncRoot::treeItemClass().create();
    std::vector<std::string> heard;

    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override { return root; }
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override { heard.push_back("update"); }
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override { heard.push_back("fail"); }
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override { heard.push_back("finish"); }
    void treeItemStartSync(ZKTreeItemNetworkStorage&) override { heard.push_back("start"); }
    void treeItemUserDidLoginSignUp(ZKTreeItemNetworkStorage&) override { heard.push_back("login"); }
    void treeItemUserDidSignOut(ZKTreeItemNetworkStorage&) override { heard.push_back("signout"); }
    std::string take(); // the heard list joined by ",", then cleared
};

// Reachability that a test switches.
struct SwitchableReachability {
    SwitchableReachability();
    ~SwitchableReachability();
    static bool reachable;
};

// One device: its own folder, defaults domain, server side, engine and live tree.
struct Device {
    explicit Device(InMemoryServer& server, const std::string& identifier = "aws");
    ~Device();

    TemporaryFolder folder;
    UserDefaults defaults;
    InMemoryServerSide* serverSide; // owned by the engine
    RecordingDelegate delegate;
    std::unique_ptr<ZKTreeItemNetworkStorage> engine;
    std::shared_ptr<void> writer; // keeps virtual time waiting for the engine's writes

    std::string path(const std::string& file) const { return folder.path() + "/" + file; }
    bool has(const std::string& file) const;
    // Attaches the live tree (which requests a sync) and loads the working copy, its tree arrived.
    void start();
};

// The engine's world: virtual time, alerts, reachable internet, one server.
struct SyncWorld {
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    SwitchableReachability reachability;
    InMemoryServer server;
};
