/*
 * Checks the account side of the sync engine, from the validation of e-mail, password and name to
 * login, sign-out and the sign-out that an unreadable working copy forces. The fixture starts a
 * signed-out device and lets its first sync request end before a test begins. Account calls go
 * through run(), which moves virtual time and reduces the completion to one string. A refusal by
 * the engine's own checks arrives as its message, one by the server side as "InMemoryServer", so
 * the string shows who refused.
 */
#include "tests/support/FileBytes.h"
#include "tests/sync/SyncFixtures.h"

#include <gtest/gtest.h>

namespace {

std::string repeated(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// An address of exactly `units` UTF-16 units that matches the e-mail rule.
std::string email(std::size_t units) {
    // The fixed ending takes six units, so email(250) has 244 letters before it. `units` must be
    // above 6: at 6 nothing stands before the "@", and below that the unsigned subtraction wraps
    // round.
    return repeated("a", units - 6) + "@bb.cd";
}

const std::string kEmoji = "\xF0\x9F\x98\x80"; // outside the BMP: two UTF-16 units

struct CheckCase {
    std::string email, password;
    std::optional<std::string> error;
};

TEST(AccountChecks, Table) {
    // For both fields 250 units pass and 251 fail. 125 emoji make 250 units, and one more letter
    // makes 251, though that is only 126 characters. With both fields too long, the e-mail is
    // reported.
    const std::vector<CheckCase> cases{
        {email(250), "pw", std::nullopt},
        {email(251), "pw", "E-mail is too long."},
        {"a@b.cd", repeated("p", 250), std::nullopt},
        {"a@b.cd", repeated("p", 251), "Password is too long."},
        {"a@b.cd", repeated(kEmoji, 125), std::nullopt},
        {"a@b.cd", repeated(kEmoji, 125) + "p", "Password is too long."},
        {email(251), repeated("p", 251), "E-mail is too long."},
        {"a@bcd", "pw", "Invalid email address"},
        {"a b@c.de", "pw", "Invalid email address"},
        {"", "", "Invalid email address"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.password);
        auto error = ZKTreeItemNetworkStorage::errorOfValidateEmail(c.email, c.password);
        // ASSERT ends the test on a mismatch, so *c.error below is read only when it holds a
        // value.
        ASSERT_EQ(error.has_value(), c.error.has_value());
        if (error) {
            EXPECT_EQ(*error, (ZKError{*c.error, -1, {}}));
        }
    }
}

struct Session : testing::Test {
    Session() {
        world.server.accounts["a@b.cd"] = "secret-password";
        device.start();
        world.scheduler.advance(1);
        device.delegate.heard.clear();
        // Added last, so posts made during the start are not counted. The callback captures this,
        // so the destructor removes it before the members go.
        statusObserver = NotificationCenter::defaultCenter().addObserver(
            ZKTreeItemNetworkStorage::kUserSessionStatusDidUpdateNotification, nullptr,
            [this](const Notification&) { ++statusPosts; });
    }
    ~Session() override { NotificationCenter::defaultCenter().removeObserver(statusObserver); }

    // Runs an operation and answers what its completion got: "ok" or the error's domain.
    template <class Operation> std::string run(Operation operation) {
        std::string result = "<none>";
        operation([&](bool success, const std::optional<ZKError>& error) {
            result = success ? "ok" : error ? error->domain : "<no error>";
        });
        world.scheduler.advance(0.06);
        return result;
    }

    SyncWorld world;
    Device device{world.server};
    int statusPosts = 0;
    NotificationCenter::Token statusObserver = 0;
};

TEST_F(Session, SignUpChecksTheNameBeforeAnyRequest) {
    ZKTreeItemNetworkStorage& engine = *device.engine;
    auto signUp = [&](const std::string& name) {
        return run([&](auto done) { engine.signUpWithEmail("new@b.cd", name, "pw", false, done); });
    };
    EXPECT_EQ(signUp("a/b"), "Name contains special characters.");
    EXPECT_EQ(signUp(repeated("n", 251)), "Name is too long.");
    EXPECT_EQ(signUp(repeated(kEmoji, 125) + "n"), "Name is too long.");
    // The refused names never reached the server, or the account would exist by now.
    EXPECT_EQ(world.server.accounts.count("new@b.cd"), 0u);
    EXPECT_EQ(signUp(""), "ok");
    EXPECT_TRUE(engine.isLogin());
}

TEST_F(Session, AResetChecksOnlyTheEmail) {
    ZKTreeItemNetworkStorage& engine = *device.engine;
    EXPECT_EQ(run([&](auto done) { engine.resetPasswordWithEmail("a@bcd", done); }), "Invalid email address");
    EXPECT_EQ(run([&](auto done) { engine.resetPasswordWithEmail("a@b.cd", done); }), "ok");
}

TEST_F(Session, ChangingThePasswordPassesTheServerSidesAnswer) {
    ZKTreeItemNetworkStorage& engine = *device.engine;
    EXPECT_EQ(run([&](auto done) { engine.changePasswordFrom("wrong", "new", done); }), "InMemoryServer");
    // Set directly on the server side, so the engine's own login steps do not run.
    device.serverSide->setLoggedIn("a@b.cd");
    EXPECT_EQ(run([&](auto done) { engine.changePasswordFrom("secret-password", "new", done); }), "ok");
}

TEST_F(Session, LoginPreparesTheFirstSyncAndKeepsNoPassword) {
    ZKTreeItemNetworkStorage& engine = *device.engine;
    EXPECT_EQ(run([&](auto done) { engine.loginWithEmail("a@b.cd", "wrong", done); }), "InMemoryServer");
    EXPECT_EQ(statusPosts, 0);
    EXPECT_FALSE(engine.isLogin());

    EXPECT_EQ(run([&](auto done) { engine.loginWithEmail("a@b.cd", "secret-password", done); }), "ok");
    EXPECT_EQ(statusPosts, 1);
    EXPECT_EQ(device.delegate.take(), "login");
    EXPECT_FALSE(engine.didSyncAfterLastLogin());
    EXPECT_LT(engine.timeIntervalFromLastSaveOrLoad(), 0.1);
    // The sync has begun but its load is not answered yet, so "start" stands alone.
    world.scheduler.advance(2.09); // the sync 2 s later, after its debounce
    EXPECT_EQ(device.delegate.take(), "start");
    world.scheduler.advance(1);
    EXPECT_EQ(device.delegate.take(), "finish");
    EXPECT_TRUE(engine.didSyncAfterLastLogin());
    // Searches the raw bytes of the whole defaults file, whatever key a password might be stored
    // under.
    EXPECT_EQ(readBytes(device.path("defaults.plist")).find("secret-password"), std::string::npos);
}

TEST_F(Session, SigningOutWhileSignedOutStillPostsAndRemovesTheMergeBase) {
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    cache.setLastLoadedItem(syncRoot({"a"}), true);
    // The second store keeps the first as the backup, so the sign-out has both files to remove.
    cache.setLastLoadedItem(syncRoot({"b"}), true);
    device.engine->logOut();
    EXPECT_EQ(statusPosts, 1);
    EXPECT_EQ(device.delegate.take(), "signout");
    EXPECT_FALSE(device.has("LAST_LOADED_ITEM_v_6.aws.plist"));
    EXPECT_FALSE(device.has("LAST_LOADED_ITEM_v_6.aws.bak.plist"));
    EXPECT_TRUE(device.has("SANDBOX_ITEM_v_6.plist"));
}

TEST_F(Session, ABrokenWorkingCopyWithNothingOlderSignsOutWhileLoggedIn) {
    // This posts no notification, so the single post counted at the end comes from the sign-out.
    device.serverSide->setLoggedIn("a@b.cd");
    writeBytes(device.path("SANDBOX_ITEM_v_6.plist"), "broken");
    device.engine->loadFromSandbox();
    world.scheduler.runPending(); // the read's answer
    ASSERT_EQ(world.alerts.shown().size(), 1u);
    EXPECT_EQ(world.alerts.shown()[0].message, "Local data storage is broken");
    EXPECT_FALSE(device.engine->isLogin());
    EXPECT_EQ(statusPosts, 1);
}

} // namespace
