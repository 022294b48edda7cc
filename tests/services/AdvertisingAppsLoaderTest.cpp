#include "services/ZKAdvertisingAppsLoader.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/services/AdvertisingPackages.h"
#include "tests/peers/SilentListener.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

class AdvertisingAppsLoaderTest : public ::testing::Test {
  protected:
    AdvertisingAppsLoaderTest() {
        observer = NotificationCenter::defaultCenter().addObserver(
            ZKAdvertisingAppsList::kDidUpdateNotification, nullptr, [this](const Notification&) { ++updates; });
    }
    ~AdvertisingAppsLoaderTest() override { NotificationCenter::defaultCenter().removeObserver(observer); }

    // A loader over the caches folder with that resource package and no package server; its
    // background work done and its results delivered.
    std::unique_ptr<ZKAdvertisingAppsLoader> load(const std::string& resource) {
        return loadFrom(resource.empty() ? "" : p.archive(resource));
    }
    std::unique_ptr<ZKAdvertisingAppsLoader> loadFrom(const std::string& resourcePath) {
        auto loader = std::make_unique<ZKAdvertisingAppsLoader>(ZKAdvertisingAppsLoader::Environment{
            p.caches, resourcePath, {}, &defaults, "com.ombrelyn.kettledesk",
            [](std::size_t) { return std::size_t(0); }});
        appsAtStart = loader->list().appsCount();
        loader->waitForBackgroundWork();
        scheduler.runPending();
        return loader;
    }

    Packages p;
    FakeScheduler scheduler;
    TemporaryFolder elsewhere;
    UserDefaults defaults{elsewhere.path() + "/defaults.plist"};
    NotificationCenter::Token observer = 0;
    int updates = 0;
    std::size_t appsAtStart = 0;
};

TEST_F(AdvertisingAppsLoaderTest, AFirstRunInstallsTheResourcePackageInTheBackgroundAndTheNextReadsItAtOnce) {
    auto first = load("good");
    EXPECT_EQ(appsAtStart, 0u);
    EXPECT_EQ(first->list().appsCount(), 2u);
    EXPECT_EQ(first->list().version(), 9u);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(first->bannersFolder(), p.caches + "/AdvertisingPackage/Banners");
    first.reset();

    // The next run reads the installed package; without a package server nothing else happens.
    auto next = load("");
    EXPECT_EQ(appsAtStart, 2u);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(defaults.objectForKey("LAST_ADV_UPDATE").isNone());
}

// A process killed between the swap's two renames left no installed package, its old one in the
// staging folder, and staging folders that stayed for good; one killed while unpacking left another.
TEST_F(AdvertisingAppsLoaderTest, ANewLoaderRecoversThePackageOfAnInstallThatWasKilled) {
    load("good").reset();
    namespace fs = std::filesystem;
    const fs::path caches = p.caches;
    fs::create_directories(caches / "AdvertisingPackage.new-a1b2c3");
    fs::rename(caches / "AdvertisingPackage", caches / "AdvertisingPackage.new-a1b2c3/old");
    fs::create_directories(caches / "AdvertisingPackage.new-a1b2c3/AdvertisingPackage/Banners");
    fs::create_directories(caches / "AdvertisingPackage.new-d4e5f6/AdvertisingPackage/Banners/half");

    auto loader = load("");
    EXPECT_EQ(appsAtStart, 2u);
    EXPECT_EQ(loader->list().version(), 9u);
    EXPECT_EQ(updates, 1); // the first run's only
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(caches))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"AdvertisingPackage"});
}

// The package the build makes from resources/advertising, found as the application finds it.
TEST_F(AdvertisingAppsLoaderTest, TheBuiltResourcePackageInstallsThroughTheGuardedUnpack) {
    const std::optional<std::string> shipped = Bundle::main().pathForResource("AdvertisingPackage.zip");
    ASSERT_TRUE(shipped);
    auto loader = loadFrom(*shipped);
    EXPECT_EQ(loader->list().version(), 1u);
    EXPECT_EQ(loader->list().appsCount(), 0u);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(p.caches + "/AdvertisingPackage/AdvertisingAppsList.plist"));
}

TEST_F(AdvertisingAppsLoaderTest, AHostileResourcePackageIsRefusedAndLeavesNothingBehind) {
    for (const char* name : {"traversal", "absolute", "backslash", "link", "oversize", "too many", "ratio bomb",
                             "foreign class", "not a zip", "missing"}) {
        SCOPED_TRACE(name);
        auto loader = load(name);
        EXPECT_EQ(loader->list().appsCount(), 0u);
        EXPECT_EQ(updates, 0);
        EXPECT_TRUE(p.files().empty()) << p.files().front();
    }
}

TEST_F(AdvertisingAppsLoaderTest, ResultsArrivingAfterTheLoaderWentAreDropped) {
    auto loader = std::make_unique<ZKAdvertisingAppsLoader>(ZKAdvertisingAppsLoader::Environment{
        p.caches, p.archive("good"), {}, &defaults, "", [](std::size_t) { return std::size_t(0); }});
    loader.reset();
    scheduler.runPending();
    EXPECT_EQ(updates, 0);
}

// The loader's end (the application's quit) waited out a silent package server's time-outs.
TEST_F(AdvertisingAppsLoaderTest, ItsEndCutsShortACheckASilentServerHolds) {
    load("good").reset();
    FakeReachabilityMonitor reachability;
    SilentListener server;
    ZKServicesSettings settings;
    settings.packageHost = server.host();
    auto loader = std::make_unique<ZKAdvertisingAppsLoader>(ZKAdvertisingAppsLoader::Environment{
        p.caches, "", settings, &defaults, "", [](std::size_t) { return std::size_t(0); }});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.accepted() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.accepted(), 1u);
    loader.reset();
    // A check cut short records nothing; one that ran into its time-out would count as the first.
    EXPECT_TRUE(defaults.objectForKey("LAST_ADV_UPDATE").isNone());
    EXPECT_EQ(updates, 1);
}

} // namespace
