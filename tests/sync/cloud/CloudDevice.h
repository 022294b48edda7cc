#pragma once

#include "platform/foundation/UserDefaults.h"
#include "sync/KTTreeItemNetworkStorage.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tests/peers/FaultProxy.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/sync/account/AccountFixture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

std::string toHex(std::string_view bytes);
std::string fromHex(const std::string& text);
// Runs the image's Python (with boto3) on `script`, which sees the arguments in sys.argv[1:];
// answers its output without the last line break.
std::string runPython(const std::string& script, const std::vector<std::string>& arguments);
// The texts sorted and joined by commas: "a,b,c".
std::string sortedList(std::vector<std::string> texts);
// A blob made by Python's gzip and struct modules.
Value::Data pythonBlob(const Value::Data& archive, std::uint64_t version);

// One device: its own folder, user defaults, secret store, account client, key-value store, engine
// and live root; its object-store requests go through `cloud`.
class CloudDevice : public ZKTreeItemNetworkStorageDelegate, public ZKTreeItemNetworkStorageDataSourse {
  public:
    CloudDevice(ZKAWSConfiguration settings, MainLoop& loop);
    ~CloudDevice() override;

    KTTreeItemNetworkStorage& engine() { return *engine_; }
    ZKAWSServerSide& serverSide() { return engine_->awsServerSide(); }
    KTLocalDataTreeItem& root() { return *root_; }
    UserDefaults& defaults() { return defaults_; }
    const NullKeyValueStore& keyValues() const { return keyValues_; }

    // Runs to the completion; its error.
    std::optional<ZKError> login(const std::string& email, const std::string& password);
    // One sync to its end: "finish" or "fail".
    std::string sync();
    void startSync();
    std::string awaitSync();
    void addTask(const std::string& title);
    void renameTask(const std::string& from, const std::string& to);
    // The titles of every task in the tree, sorted: "a,b,c".
    std::string tasks() const;

    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override { return root_; }
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override {}
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override { ended_ = "fail"; }
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override { ended_ = "finish"; }

  private:
    MainLoop& loop_;
    TemporaryFolder folder_;
    UserDefaults defaults_;
    std::shared_ptr<InMemorySecretStore> secrets_ = std::make_shared<InMemorySecretStore>();
    NullKeyValueStore keyValues_;
    std::shared_ptr<ZKAWSStorage> client_;
    std::unique_ptr<KTTreeItemNetworkStorage> engine_;
    std::shared_ptr<KTLocalDataTreeItem> root_;
    std::string ended_;
};

// moto's object store behind a fault proxy, the fake account service, alerts and the URL opener;
// each test's account (and so its folder) is new.
class CloudSyncTest : public AccountTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<CloudDevice> makeDevice();
    // A client of the test's account straight to the object store, for the objects below.
    ZKAWSStorage& objectClient();
    // The bytes the object store holds under `name` in the account's folder.
    std::string storedObject(const std::string& name);
    // After nextSecond(), so that the object is newer than any time stamp taken so far.
    void storeObject(const std::string& name, const std::string& bytes);
    // Waits into a later second: the store dates objects to the second, and a conditional download
    // asks only for a later one.
    static void nextSecond();
    // The proxy's requests since the last call, as "GET pomodoroStorage4" (the folder left out).
    std::string objectRequests();

    std::string email;
    std::unique_ptr<FaultProxy> proxy;
    FakeAlertPort alerts;
    FakeUrlOpener opener;
};
