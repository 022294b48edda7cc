// The application's quit while the object store holds its upload or hangs its download: bounded by
// the final sync's 10 s and the widget's 1.5 s, and every change is on the disk and reaches the
// cloud after the next start.
#include "app/model/ModelFactories.h"
#include "app/model/NetworkSyncStorage.h"
#include "platform/foundation/KeyValueStore.h"
#include "shell/AppDelegate.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tests/peers/FaultProxy.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/support/shell/AppDelegateFakes.h"
#include "tests/sync/account/AccountFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The application's delegate, root controller and storage over the account client, on the test's
// folder, with the desktop's ports faked.
struct Application : AppDelegatePortFakes {
    Application(const std::string& documents, UserDefaults& defaults, std::shared_ptr<ZKAWSStorage> account,
                KeyValueStore& keyValues, ShellNeighbourFakes& fakes)
        : AppDelegatePortFakes(fakes),
          delegate(
              ports(),
              [this, documents, &defaults, account, &keyValues, &fakes] {
                  controller = std::make_shared<KTRootController>(
                      makeModelFactories(documents, defaults, account, &keyValues),
                      KTRootController::Services{fakes.audio, fakes.blocker, fakes.share, fakes.maker,
                                                 fakes.application});
                  return controller;
              },
              defaults) {
        // As the navigation controller asks for the final sync.
        wantsTerminate = NotificationCenter::defaultCenter().addObserver(
            AppDelegate::kWantsTerminateNotification, nullptr,
            [this](const Notification&) { controller->synchronizeForQuit(); });
        delegate.navigationController();
    }
    ~Application() { NotificationCenter::defaultCenter().removeObserver(wantsTerminate); }

    ZKTreeItemNetworkStorage& engine() {
        return static_cast<NetworkSyncStorage&>(*controller->storage()).engine();
    }
    KTTasksList& tasks() {
        return *std::dynamic_pointer_cast<KTLocalDataTreeItem>(controller->itemForUpdate())->tasksList();
    }
    std::vector<std::string> titles() {
        std::vector<std::string> found;
        for (const auto& task : tasks().tasksContainer()->childItems())
            if (auto* shown = dynamic_cast<KTTask*>(task.get())) found.push_back(shown->title());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::shared_ptr<KTRootController> controller;
    AppDelegate delegate;
    NotificationCenter::Token wantsTerminate = 0;
};

class StalledTransferQuit : public AccountTest, public ShellNeighbourFakes {
  protected:
    void SetUp() override {
        ASSERT_EQ(S3ServerEnvironment::failure(), "");
        proxy = std::make_unique<FaultProxy>(S3ServerEnvironment::url());
        ClientConfiguration cloud;
        cloud.s3Endpoint = proxy->url();
        cloud.identityEndpoint = S3ServerEnvironment::url();
        makeStorage(cloud, 60); // the stall outlasts the quit, not the request
    }
    void TearDown() override {
        proxy->endStall();
        drainTransferQueue();
        loop.runPending();
    }

    // Starts the application of the device in `home` as it starts at launch: the working copy read.
    std::unique_ptr<Application> start(const std::string& home, UserDefaults& defaults) {
        const std::string documents = home + "/documents";
        std::filesystem::create_directories(documents);
        auto app = std::make_unique<Application>(documents, defaults, storage, keyValues, *this);
        EXPECT_TRUE(poll([&] { return app->engine().didLoadFromLocalStorage(); }));
        return app;
    }
    // One sync to its end; whether it succeeded.
    bool sync(Application& app) {
        EXPECT_TRUE(poll([&] { return app.engine().state() == 0; }));
        loop.advance(1); // this sync ends at a later time than any before
        const std::optional<double> before = app.controller->latestSuccessfulSyncDate();
        app.engine().synchronizeNow();
        EXPECT_TRUE(poll([&] { return app.engine().state() == 0; })) << "the sync did not end";
        return app.controller->latestSuccessfulSyncDate() != before;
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

    NullKeyValueStore keyValues;
    std::unique_ptr<FaultProxy> proxy;
};

// The quit waited 10 s for a final sync that could not start while the stalled one ran, then 5 s
// more for the transfer queue: 15 s, where the final sync has 10 s and the widget 1.5 s.
TEST_F(StalledTransferQuit, TheQuitEndsWithinTheFinalSyncsTimeAndEveryChangeReachesTheCloudAfterARestart) {
    for (const auto& [method, account] : {std::pair{"PUT", "upload"}, std::pair{"GET", "download"}}) {
        SCOPED_TRACE(method);
        const std::string email = std::string(account) + "-" + kEmail;
        service.addAccount(email, MD5Digest(kPassword));
        TemporaryFolder device;
        UserDefaults defaults{device.path() + "/defaults.plist"};
        auto app = start(device.path(), defaults);
        std::optional<std::optional<ZKError>> loggedIn;
        app->engine().loginWithEmail(email, kPassword,
                                     [&](bool, const std::optional<ZKError>& error) { loggedIn = error; });
        ASSERT_TRUE(poll([&] { return loggedIn.has_value(); }));
        ASSERT_EQ(*loggedIn, std::nullopt);
        ASSERT_TRUE(poll([&] { return app->engine().state() == 0; }));

        const std::string synced = std::string("Synced before the ") + method;
        app->tasks().addTaskWithTitle(synced);
        ASSERT_TRUE(sync(*app));
        proxy->stall(method);
        app->tasks().addTaskWithTitle("In the stalled sync");
        const int stalledBefore = proxy->stalledRequests();
        app->engine().synchronizeNow();
        ASSERT_TRUE(poll([&] { return proxy->stalledRequests() > stalledBefore; })) << "nothing stalled";
        app->tasks().addTaskWithTitle("Typed during the sync");

        // As the quit runs: virtual time for the delegate's waits, real time for the last writes.
        const double quitAt = loop.now();
        app->delegate.requestQuit(AppDelegate::QuitRequest::LeaveTimerRunning);
        while (application.terminations == 0 && loop.now() - quitAt < 30)
            loop.advance(0.05);
        const double waited = loop.now() - quitAt;
        const auto terminating = std::chrono::steady_clock::now();
        app->delegate.applicationWillTerminate();
        const double finishing =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - terminating).count();
        std::printf("quit with a stalled %s: %.2f s waited, %.2f s to finish the writes\n", method, waited,
                    finishing);
        EXPECT_LE(waited, 10 + 1.5 + 0.05) << "the final sync's 10 s and the widget's 1.5 s";
        EXPECT_LT(finishing, 2.5) << "the transfer under way had its time within the final sync's";
        application.terminations = 0;
        app.reset();
        proxy->endStall();
        drainTransferQueue();
        loop.runPending();

        // The next start finds every change on the disk and sends it up.
        auto again = start(device.path(), defaults);
        const std::vector<std::string> made{synced, "In the stalled sync", "Typed during the sync"};
        EXPECT_THAT(again->titles(), testing::IsSupersetOf(made));
        EXPECT_TRUE(sync(*again));
        again.reset();
        // A device that signs in now gets all of them from the cloud.
        TemporaryFolder other;
        UserDefaults otherDefaults{other.path() + "/defaults.plist"};
        auto fresh = start(other.path(), otherDefaults);
        ASSERT_TRUE(sync(*fresh));
        EXPECT_THAT(fresh->titles(), testing::IsSupersetOf(made));
        fresh.reset();
        drainTransferQueue();
        loop.runPending();
    }
}

} // namespace
