/*
 * Checks the scheduler that lets tests control time. Work is queued with a delay and runs when the
 * test calls advance(), while Clock::now() follows the scheduler's time, so code under test sees
 * both move together.
 */
#include "tests/support/FakeScheduler.h"

#include "platform/foundation/Clock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

TEST(FakeScheduler, RunsDueWorkInTimeOrderAndFifoAmongEquals) {
    FakeScheduler s(1000);
    std::string order;
    // The delays are 2, 1, 1 and 0 seconds, so the queue order matters only between a and b.
    s.postDelayed(2, [&] { order += "c"; });
    s.postDelayed(1, [&] { order += "a"; });
    s.postDelayed(1, [&] { order += "b"; });
    s.post([&] { order += "0"; });
    s.advance(1.5);
    EXPECT_EQ(order, "0ab");
    EXPECT_DOUBLE_EQ(Clock::now(), 1001.5);
    s.advance(0.5);
    EXPECT_EQ(order, "0abc");
}

TEST(FakeScheduler, WorkScheduledByDueWorkRunsWhenDueWithinTheSameAdvance) {
    FakeScheduler s;
    double firedAt = 0;
    s.postDelayed(1, [&] { s.postDelayed(1, [&] { firedAt = Clock::now(); }); });
    s.advance(5);
    // The inner delay counts from the moment the outer work ran, so it ends at second 2 of the 5.
    EXPECT_DOUBLE_EQ(firedAt, s.now() - 3);
}

TEST(FakeScheduler, CancelledWorkNeverRuns) {
    FakeScheduler s;
    bool ran = false;
    auto h = s.postDelayed(1, [&] { ran = true; });
    h.cancel();
    s.advance(2);
    EXPECT_FALSE(ran);
    // Cancelling must also leave no entry behind in the queue.
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(FakeScheduler, RepeatingTimerStopsWhenTargetDies) {
    FakeScheduler s;
    auto target = std::make_shared<int>(0);
    int fired = 0;
    s.repeat(0.5, target, [&] { ++fired; });
    // The timer is due at 0.5, 1, 1.5 and 2 seconds; work due exactly at the end of an advance
    // still runs.
    s.advance(2);
    EXPECT_EQ(fired, 4);
    // This ends the target only if the timer holds no owning reference to it.
    target.reset();
    s.advance(2);
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(FakeScheduler, RepeatingTimerCancels) {
    FakeScheduler s;
    auto target = std::make_shared<int>(0);
    int fired = 0;
    auto h = s.repeat(1, target, [&] { ++fired; });
    s.advance(3);
    h.cancel();
    s.advance(3);
    EXPECT_EQ(fired, 3);
}

// An advance inside an advance made time run backwards once the outer one ended (1021, then 1010).
TEST(FakeScheduler, TimeNeverRunsBackAfterANestedAdvance) {
    FakeScheduler scheduler(1000);
    std::vector<double> seen;
    scheduler.postDelayed(1, [&] {
        // The inner call goes from 1001 to 1021, past the outer goal of 1010, so the outer one
        // must not set the time to its own goal.
        scheduler.advance(20);
        seen.push_back(scheduler.now());
    });
    scheduler.advance(10);
    seen.push_back(scheduler.now());
    EXPECT_EQ(seen, (std::vector<double>{1021, 1021}));
    EXPECT_EQ(Clock::now(), 1021);
}

// post() from another thread read the time unlocked while advance() wrote it (a data race).
TEST(FakeScheduler, PostFromAnotherThreadWhileAdvancing) {
    FakeScheduler scheduler(0);
    std::atomic<int> ran{0};
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i)
            scheduler.post([&] { ++ran; });
    });
    for (int i = 0; i < 1000; ++i)
        scheduler.advance(0.001);
    poster.join();
    // The thread may post after the last advance, so the rest is run here before counting.
    scheduler.runPending();
    EXPECT_EQ(ran.load(), 1000);
}
