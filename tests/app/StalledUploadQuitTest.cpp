// The application's quit while its upload to the object store hangs: bounded, and every change is
// on the disk for the next start.
#include "app/model/ModelFactories.h"
#include "app/model/NetworkSyncStorage.h"
#include "platform/foundation/KeyValueStore.h"
#include "sync/ZKAWSUserInfo.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tests/peers/FaultProxy.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/sync/account/AccountFixture.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

class StalledUploadQuit : public AccountTest, public KTSyncStorageDataSource, public KTSyncStorageDelegate {
  protected:
    void SetUp() override {
        ASSERT_EQ(S3ServerEnvironment::failure(), "");
        service.addAccount(kEmail, MD5Digest(kPassword));
        proxy = std::make_unique<FaultProxy>(S3ServerEnvironment::url());
        ClientConfiguration cloud;
        cloud.s3Endpoint = proxy->url();
        cloud.identityEndpoint = S3ServerEnvironment::url();
        makeStorage(cloud, 60); // the stall outlasts the quit, not the request
        std::filesystem::create_directories(documents);
    }
    void TearDown() override {
        proxy->endStall();
        drainTransferQueue();
        loop.runPending();
    }

    // The application's storage over the account client, on the test's folder.
    std::unique_ptr<KTSyncStorage> makeSyncStorage(const std::shared_ptr<ZKTreeItem>& tree) {
        root = tree;
        auto made = makeModelFactories(documents, defaults, storage, &keyValues).makeStorage();
        made->setDelegate(this);
        made->setDataSource(this);
        return made;
    }
    // Runs main-thread work until `done` holds; the work awaited may come from another thread
    // without posting any.
    bool poll(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    static std::vector<std::string> titles(const KTLocalDataTreeItem& tree) {
        std::vector<std::string> found;
        for (const auto& task : tree.tasksList()->tasksContainer()->childItems())
            if (auto* shown = dynamic_cast<KTTask*>(task.get())) found.push_back(shown->title());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::shared_ptr<ZKTreeItem> itemForUpdate() override { return root; }
    void treeItemNetworkStorageDidUpdate() override {}
    void treeItemFinishSync() override { ended = "finish"; }
    void treeItemFailedSync() override { ended = "fail"; }

    std::string documents = folder.path() + "/documents";
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    NullKeyValueStore keyValues;
    std::unique_ptr<FaultProxy> proxy;
    std::shared_ptr<ZKTreeItem> root;
    std::string ended;
};

TEST_F(StalledUploadQuit, TheQuitGivesAStalledUploadFiveSecondsAndKeepsEveryChange) {
    auto tree = ZKTreeItem::create<KTLocalDataTreeItem>();
    auto sync = makeSyncStorage(tree);
    // As the application starts it: nothing is stored before the working copy was read.
    sync->loadFromSandbox();
    ASSERT_TRUE(poll([&] { return sync->didLoadFromLocalStorage(); }));
    std::optional<std::optional<ZKError>> loggedIn;
    static_cast<NetworkSyncStorage&>(*sync).engine().loginWithEmail(
        kEmail, kPassword, [&](bool, const std::optional<ZKError>& error) { loggedIn = error; });
    ASSERT_TRUE(poll([&] { return loggedIn.has_value(); }));
    ASSERT_EQ(*loggedIn, std::nullopt);

    tree->tasksList()->addTaskWithTitle("Uploading");
    sync->itemDidChange();
    proxy->stallPuts();
    sync->synchronizeNow();
    ASSERT_TRUE(poll([&] { return proxy->stalledPuts() > 0; })) << "no upload started";
    tree->tasksList()->addTaskWithTitle("Typed during the upload");
    sync->itemDidChange();

    const auto quit = std::chrono::steady_clock::now();
    sync->finishWrites();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - quit).count();
    EXPECT_GE(waited, NetworkSyncStorage::kTransferDrainSeconds - 0.1) << "the upload had its seconds";
    EXPECT_LT(waited, NetworkSyncStorage::kTransferDrainSeconds + 10) << "the quit does not hang";
    EXPECT_EQ(proxy->stalledPuts(), 1) << "still the first upload";

    // The next start finds both changes on the disk.
    proxy->endStall();
    drainTransferQueue();
    loop.runPending();
    sync.reset();
    auto reloaded = ZKTreeItem::create<KTLocalDataTreeItem>();
    auto again = makeSyncStorage(reloaded);
    again->loadFromSandbox();
    again->waitForWrites(); // the read, answered through the loop
    loop.runPending();
    EXPECT_THAT(titles(*reloaded), testing::IsSupersetOf({"Typed during the upload", "Uploading"}));
}

} // namespace
