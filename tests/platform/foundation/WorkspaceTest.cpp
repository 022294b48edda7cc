/*
 * Exercises opening a store page and the online check through fakes that the calls pick up without
 * being handed them. A fake must therefore exist before the call it should observe, and the tests
 * rely on that order.
 */
#include "platform/foundation/Workspace.h"

#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace {

TEST(Workspace, TheStorePageOfAnApplication) {
    FakeUrlOpener opener;
    // An empty identifier opens nothing, so the list below holds only the second call.
    showAppOnAppStore("");
    showAppOnAppStore("org.example.App");
    EXPECT_EQ(opener.opened, std::vector<std::string>{"appstream://org.example.App"});
}

TEST(Workspace, OnlyAMonitorReportingNoConnectionMeansOffline) {
    EXPECT_TRUE(internetAvailable()); // no monitor at all
    FakeReachabilityMonitor monitor;
    const struct {
        std::optional<bool> reachable;
        bool available;
    } cases[] = {{std::nullopt, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        monitor.reachable = c.reachable;
        EXPECT_EQ(internetAvailable(), c.available);
    }
}

TEST(Workspace, TheOfflineMessageShowsOnEveryAskingCheck) {
    FakeAlertPort alerts;
    FakeReachabilityMonitor monitor;
    EXPECT_TRUE(checkReachabilityWithMessage(true));
    monitor.reachable = false;
    // Offline, the argument decides only whether an alert is shown; the result is false either
    // way.
    EXPECT_FALSE(checkReachabilityWithMessage(false));
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_FALSE(checkReachabilityWithMessage(true));
    EXPECT_FALSE(checkReachabilityWithMessage(true));
    // A fatal assertion, since the lines below index the list.
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[0].message, "No internet connection");
    EXPECT_EQ(alerts.shown()[0].informativeText, "Please check your internet connection and try again.");
    EXPECT_EQ(alerts.shown()[0].buttons, std::vector<std::string>{"OK"});
}

} // namespace
