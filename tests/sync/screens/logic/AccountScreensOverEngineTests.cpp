/*
 * Runs the login screen's logic against a device's real engine instead of a scripted session, to
 * pin the length limits at 250 accepted and 251 refused. Each login first creates the account on
 * the server, then presses the button and advances the scheduler for the answer.
 */
#include "tests/sync/SyncFixtures.h"
#include "tests/sync/screens/logic/AccountScreenFakes.h"

#include <gtest/gtest.h>

namespace {

std::string longAddress(std::size_t units) {
    // The suffix takes six units, so `units` must be at least 6; 251 gives 245 letters before it.
    return std::string(units - 6, 'a') + "@bb.cd";
}

struct ScreensOverEngine : testing::Test {
    SyncWorld world;
    Device device{world.server};
    FakeLoginScreen screen;
    // The engine is looked up when the lambda runs, because start() is called only later, in the
    // constructor body.
    GULoginViewControllerLogic logic{screen, [this] { return device.engine.get(); }};

    ScreensOverEngine() {
        device.start();
        world.scheduler.advance(1);
    }

    std::string logIn(const std::string& email, const std::string& password) {
        screen.texts = {{GUField::Email, email}, {GUField::Password, password}};
        world.server.accounts[email] = password;
        const std::size_t before = world.alerts.shown().size();
        logic.loginPressed();
        world.scheduler.advance(0.1);
        return world.alerts.shown().size() == before ? "<none>" : world.alerts.shown().back().message;
    }
};

TEST_F(ScreensOverEngine, TooLongInputShowsTheSessionsTextAndNeverReachesTheServer) {
    struct Case {
        std::string email, password, alert;
    };
    const std::vector<Case> cases{
        {longAddress(251), "pw", "E-mail is too long."},
        {"a@b.cd", utf16Units(251), "Password is too long."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        EXPECT_EQ(logIn(c.email, c.password), c.alert);
        EXPECT_FALSE(device.engine->isLogin());
        EXPECT_EQ(screen.take(), "button off, busy on, busy off, button on");
    }
}

TEST_F(ScreensOverEngine, TheLongestAcceptedInputLogsInAndLeavesTheScreen) {
    // This password is 125 characters and 500 bytes, so it passes only if the limit counts UTF-16
    // units, not bytes.
    EXPECT_EQ(logIn(longAddress(250), utf16Units(250)), "<none>");
    EXPECT_TRUE(device.engine->isLogin());
    EXPECT_EQ(screen.take(), "button off, busy on, busy off, button on, pop, logged in");
}

} // namespace
