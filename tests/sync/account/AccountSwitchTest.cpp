// Account requests whose answer comes after the user logged out and into another account: the
// answer belongs to the first account and must leave the second alone.
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/KTTreeItemNetworkStorage.h"
#include "tests/platform/cloud/FakeAwsServer.h"
#include "tests/sync/account/AccountFixture.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Answer = FakeAccountService::Answer;
using SessionCompletion = ZKNetworkUserSessionProtocol::Completion;

constexpr const char* kSecondEmail = "second@example.com";
constexpr const char* kSecondPassword = "second password";

// Every account's objects are one blob, which the store lists under the prefix asked for.
class AccountSwitchTest : public AccountTest {
  protected:
    void SetUp() override {
        objectStore.setS3Handler([this](const httplib::Request& request, httplib::Response& response) {
            if (request.method == "DELETE") {
                std::lock_guard lock(mutex);
                deleted.push_back(request.path);
                response.status = 204;
            } else if (request.method == "GET" && request.has_param("list-type")) {
                response.set_content("<ListBucketResult><Contents><Key>" + request.get_param_value("prefix") +
                                         "pomodoroStorage4</Key></Contents><IsTruncated>false</IsTruncated>"
                                         "</ListBucketResult>",
                                     "application/xml");
            }
        });
        cloud.s3Endpoint = cloud.identityEndpoint = objectStore.url();
        service.addAccount(kEmail, MD5Digest(kPassword));
        service.addAccount(kSecondEmail, MD5Digest(kSecondPassword));
        makeStorage(cloud);
        engine = std::make_unique<KTTreeItemNetworkStorage>(folder.path(), defaults, storage, keyValues);
    }
    void TearDown() override {
        service.releaseHeld();
        engine.reset();
    }

    bool awaitSession(const std::function<void(SessionCompletion)>& operation) {
        bool done = false, succeeded = false;
        operation([&](bool success, const std::optional<ZKError>&) { done = true, succeeded = success; });
        EXPECT_TRUE(loop.runUntil([&] { return done; }));
        return succeeded;
    }
    // Polled: the main loop wakes only for posts, and a held answer posts nothing.
    bool serviceSaw(const std::string& path) {
        for (int tries = 0; tries < 3000; ++tries) {
            loop.runPending();
            auto paths = service.paths();
            if (std::find(paths.begin(), paths.end(), path) != paths.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::vector<std::string> deletedPaths() {
        std::lock_guard lock(mutex);
        return deleted;
    }

    FakeAwsServer objectStore;
    ClientConfiguration cloud;
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    NullKeyValueStore keyValues;
    std::unique_ptr<KTTreeItemNetworkStorage> engine;
    std::mutex mutex;
    std::vector<std::string> deleted;
};

struct SwitchCase {
    const char* name;
    bool startLoggedIn;
    // The account service's path to hold until the switch; none: the switch follows the call at once.
    const char* heldPath;
    std::function<void(KTTreeItemNetworkStorage&, SessionCompletion)> operation;
};

TEST_F(AccountSwitchTest, AnAnswerForTheFirstAccountLeavesTheSecondLoggedInAndWhole) {
    const std::vector<SwitchCase> cases = {
        {"deletion listed before the switch", true, nullptr,
         [](KTTreeItemNetworkStorage& e, SessionCompletion done) { e.deleteAccountWithCompletion(done); }},
        {"deletion answered after the switch", true, "/aws/account/urgr.php",
         [](KTTreeItemNetworkStorage& e, SessionCompletion done) { e.deleteAccountWithCompletion(done); }},
        {"password change", true, nullptr,
         [](KTTreeItemNetworkStorage& e, SessionCompletion done) {
             e.changePasswordFrom(kPassword, "new password", done);
         }},
        {"sign-up", false, nullptr,
         [](KTTreeItemNetworkStorage& e, SessionCompletion done) {
             e.signUpWithEmail("new@example.com", "New", "new password", false, done);
         }},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine->logOut();
        if (c.startLoggedIn) {
            ASSERT_TRUE(awaitSession([&](auto done) { engine->loginWithEmail(kEmail, kPassword, done); }));
        }
        if (c.heldPath) service.script(c.heldPath, Answer::held());
        service.clearLines();
        bool answered = false;
        c.operation(*engine, [&](bool, const std::optional<ZKError>&) { answered = true; });
        if (c.heldPath) {
            ASSERT_TRUE(serviceSaw(c.heldPath));
        }
        // The user logs out and into the second account before the first one's answer is in.
        engine->logOut();
        std::optional<bool> secondLoggedIn;
        engine->loginWithEmail(
            kSecondEmail, kSecondPassword,
            [&](bool success, const std::optional<ZKError>&) { secondLoggedIn = success; });
        service.releaseHeld();
        ASSERT_TRUE(loop.runUntil([&] { return answered && secondLoggedIn; }));
        EXPECT_TRUE(*secondLoggedIn);
        drainTransferQueue();
        loop.runPending();

        EXPECT_TRUE(engine->isLogin());
        EXPECT_EQ(engine->loginEmail(), kSecondEmail);
        EXPECT_TRUE(service.hasAccount(kSecondEmail));
        EXPECT_EQ(service.accountHash(kSecondEmail), MD5Digest(kSecondPassword));
        for (const std::string& path : deletedPaths())
            EXPECT_EQ(path.find(FakeAccountService::identityIdFor(kSecondEmail)), std::string::npos) << path;
        // Next case: both accounts as they began.
        service.addAccount(kEmail, MD5Digest(kPassword));
        service.addAccount(kSecondEmail, MD5Digest(kSecondPassword));
    }
}

// A quit (or a kill) while the login's answer is on its way leaves the identity stored but the
// engine never hears of the login: the next start is logged in, and its first sync must still ask
// which data to keep rather than merge this device's tree into the account unasked.
TEST_F(AccountSwitchTest, ALoginTheQuitCutShortStillMakesTheNextStartsFirstSyncAsk) {
    engine->loginWithEmail(kEmail, kPassword, [](bool, const std::optional<ZKError>&) {
        ADD_FAILURE() << "the quit came first";
    });
    drainTransferQueue(); // the identity is stored; its answer waits for a main loop that is gone
    engine.reset();

    makeStorage(cloud); // the next start
    engine = std::make_unique<KTTreeItemNetworkStorage>(folder.path(), defaults, storage, keyValues);
    ASSERT_TRUE(engine->isLogin());
    EXPECT_FALSE(engine->didSyncAfterLastLogin());
}

// The deletion's logout was the server side's alone: the merge base stayed, and the settings window,
// told of no sign-out, still offered "Logout" for the deleted account.
TEST_F(AccountSwitchTest, ADeletedAccountIsSignedOutAsALogOutIs) {
    ASSERT_TRUE(awaitSession([&](auto done) { engine->loginWithEmail(kEmail, kPassword, done); }));
    const std::string mergeBase =
        folder.path() + "/" + engine->lastLoadedItemFileNameForSave(true) + ".plist";
    std::ofstream(mergeBase) << "the account's copy";
    int announced = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        ZKTreeItemNetworkStorage::kUserSessionStatusDidUpdateNotification, nullptr,
        [&announced](const Notification&) { ++announced; });

    EXPECT_TRUE(awaitSession([&](auto done) { engine->deleteAccountWithCompletion(done); }));
    engine->waitForWrites();
    NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_FALSE(engine->isLogin());
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(std::filesystem::exists(mergeBase));
}

} // namespace
