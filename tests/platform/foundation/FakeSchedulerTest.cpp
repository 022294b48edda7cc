#include "FakeScheduler.h"

#include "Clock.h"

#include <gtest/gtest.h>
#include <string>

TEST(FakeScheduler, RunsDueWorkInTimeOrderAndFifoAmongEquals) {
    FakeScheduler s(1000);
    std::string order;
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
    EXPECT_DOUBLE_EQ(firedAt, s.now() - 3);
}

TEST(FakeScheduler, CancelledWorkNeverRuns) {
    FakeScheduler s;
    bool ran = false;
    auto h = s.postDelayed(1, [&] { ran = true; });
    h.cancel();
    s.advance(2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(FakeScheduler, RepeatingTimerStopsWhenTargetDies) {
    FakeScheduler s;
    auto target = std::make_shared<int>(0);
    int fired = 0;
    s.repeat(0.5, target, [&] { ++fired; });
    s.advance(2);
    EXPECT_EQ(fired, 4);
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
