/*
 * Drives a NotificationCenter through its observer lifecycle: register with a name and an optional
 * sender, post, then remove by token. Delivery is synchronous, so the tests inspect their counters
 * and lists straight after post() returns. Callbacks may change the registrations while a post is
 * running, and several threads may register, post and remove at once.
 */
#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(NotificationCenter, DeliversByNameAndSenderWithUserInfo) {
    NotificationCenter center;
    int a = 0, b = 0;
    std::vector<std::string> seen;
    center.addObserver("changed", &a,
                       [&](const Notification& n) { seen.push_back("from a " + n.userInfo["k"].text()); });
    center.addObserver("changed", nullptr, [&](const Notification& n) {
        seen.push_back(std::string("any ") + (n.sender == &b ? "b" : n.sender == &a ? "a" : "none"));
    });
    center.addObserver("other", nullptr, [&](const Notification&) { seen.push_back("other"); });

    // Observers run in the order they were added, so this post gives "from a v" and then "any a".
    // The posts from &b and from no sender reach just the observer registered with nullptr.
    center.post("changed", &a, Value::Dictionary{{"k", "v"}});
    center.post("changed", &b);
    center.post("changed");
    EXPECT_EQ(seen, (std::vector<std::string>{"from a v", "any a", "any b", "any none"}));
}

TEST(NotificationCenter, RemovedObserverIsNotCalledAgain) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver("n", nullptr, [&](const Notification&) { ++calls; });
    center.post("n");
    center.removeObserver(token);
    center.removeObserver(token); // twice is harmless
    center.post("n");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsSkipped) {
    NotificationCenter center;
    std::vector<std::string> seen;
    NotificationCenter::Token second = 0;
    center.addObserver("n", nullptr, [&](const Notification&) {
        seen.push_back("first");
        center.removeObserver(second);
    });
    // The first callback captured `second` by reference, so by the time of the post it sees this
    // token and not the initial 0.
    second = center.addObserver("n", nullptr, [&](const Notification&) { seen.push_back("second"); });
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

TEST(NotificationCenter, ObserverAddedDuringDeliverySeesOnlyLaterPosts) {
    NotificationCenter center;
    int added = 0;
    NotificationCenter::Token self = 0;
    self = center.addObserver("n", nullptr, [&](const Notification&) {
        center.removeObserver(self); // an observer may remove itself while running
        center.addObserver("n", nullptr, [&](const Notification&) { ++added; });
    });
    center.post("n");
    EXPECT_EQ(added, 0);
    center.post("n");
    EXPECT_EQ(added, 1);
}

TEST(NotificationCenter, ConcurrentRegistrationAndPostingLoseNoObserver) {
    NotificationCenter center;
    constexpr int threads = 8, perThread = 200;
    std::atomic<int> kept{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                auto gone = center.addObserver("churn", nullptr, [](const Notification&) {});
                center.addObserver("kept", nullptr, [&](const Notification&) { ++kept; });
                center.post("churn");
                center.removeObserver(gone);
            }
        });
    for (auto& w : workers)
        w.join();
    // Posting after the joins makes the count exact: 8 threads times 200 kept observers must give
    // 1600 calls from this one post.
    center.post("kept");
    EXPECT_EQ(kept, threads * perThread);
}
