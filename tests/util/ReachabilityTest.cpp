/*
 * Covers the answers given for each network state, the alert shown when offline, and the
 * recognition of a default route in Linux kernel tables. FakeReachability decides the state and
 * FakeAlertPort records alerts, so nothing waits for a user. The table tests pass text straight to
 * the parsing functions; only the last test reads the running system.
 */
#include "platform/foundation/Calendar.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/util/FakeReachability.h"
#include "util/RouteReachability.h"

#include <gtest/gtest.h>

namespace {

using State = FakeReachability::State;

TEST(Reachability, AnswersFollowTheMonitor) {
    FakeAlertPort alerts;
    FakeReachability network(State::Reachable);
    EXPECT_TRUE(Reachability::internetAvailable());
    EXPECT_TRUE(Reachability::checkReachabilityWithMessage(true));

    network.setState(State::NoMonitor); // no monitor: internet unknown, work may go ahead
    EXPECT_FALSE(Reachability::internetAvailable());
    EXPECT_TRUE(Reachability::checkReachabilityWithMessage(true));

    network.setState(State::Unreachable);
    EXPECT_FALSE(Reachability::internetAvailable());
    EXPECT_FALSE(Reachability::checkReachabilityWithMessage(false));
    // Covers every call above: asking for a message shows none while the network is reachable or
    // unknown, and passing false suppresses it when offline.
    EXPECT_TRUE(alerts.shown().empty());
}

TEST(Reachability, OfflineCheckShowsTheMessageOncePerCallWithoutWaiting) {
    // The expected texts are English, so the language is fixed before they are made.
    Calendar::setLocaleOverride("en_US");
    FakeAlertPort alerts;
    alerts.setApplicationActive(false); // a sheet, not an alert that needs the app active
    FakeReachability network(State::Unreachable);
    EXPECT_FALSE(Reachability::checkReachabilityWithMessage(true));
    EXPECT_FALSE(Reachability::checkReachabilityWithMessage(true));
    // Both calls have returned although no button was pressed, and the second alert was not merged
    // with the first.
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[0].message, "No internet connection");
    EXPECT_EQ(alerts.shown()[0].informativeText, "Please check your internet connection and try again.");
    EXPECT_EQ(alerts.shown()[0].buttons, std::vector<std::string>{"OK"});
    // These are plain tests without a fixture, so the override is cleared by hand.
    Calendar::setLocaleOverride(std::nullopt);
}

TEST(RouteReachability, DefaultRoutesFromTheKernelTables) {
    const char* header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        std::string table;
        bool expected;
    };
    // A default route has a zero destination and a zero mask, and its flags must fit as well. The
    // flags are hexadecimal bits: 0003 is up plus gateway, 0002 lacks the up bit, and 0201 is up
    // but rejecting. Malformed lines count as no route instead of raising an error.
    const Case ipv4[] = {
        {"default via eth0",
         std::string(header) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {"subnet only", std::string(header) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         false},
        {"default route down",
         std::string(header) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"reject route", std::string(header) + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n",
         false},
        {"header only", header, false},
        {"garbage", "\x01\x02 zz\n\n\t\n", false},
        {"empty", "", false},
    };
    for (const Case& c : ipv4)
        EXPECT_EQ(RouteReachability::hasIPv4DefaultRoute(c.table), c.expected) << c.name;

    // Thirty-two hexadecimal digits spell a 128-bit address. In the IPv6 table a zero destination
    // with prefix length 00 is the default route. That alone is not enough: the row on lo has the
    // same destination but carries the reject bit 0200 in its flags, and flags that are not
    // hexadecimal disqualify a row.
    const std::string zeros(32, '0');
    const Case ipv6[] = {
        {"default via eth0",
         zeros + " 00 " + zeros +
             " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003 eth0\n",
         true},
        {"unreachable default on lo",
         zeros + " 00 " + zeros + " 00 " + zeros + " ffffffff 00000001 00000000 00200200 lo\n", false},
        {"link-local only",
         "fe800000000000000000000000000000 40 " + zeros + " 00 " + zeros +
             " 00000100 00000002 00000000 00000001 eth0\n",
         false},
        {"bad flags", zeros + " 00 " + zeros + " 00 " + zeros + " 00000400 00000002 00000000 xyz eth0\n",
         false},
    };
    for (const Case& c : ipv6)
        EXPECT_EQ(RouteReachability::hasIPv6DefaultRoute(c.table), c.expected) << c.name;
}

TEST(RouteReachability, ReadsThisMachinesTables) {
    // Whatever the network, the system monitor can be made here and answers without failing.
    auto monitor = RouteReachability::create();
    // Stops the test here on failure, before the null pointer would be dereferenced.
    ASSERT_NE(monitor, nullptr);
    (void)monitor->isReachable();
}

} // namespace
