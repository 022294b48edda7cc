/*
 * Runs the same typed tests against two schedulers through the Scheduler interface. Each driver
 * pairs a scheduler with a unit length and a runFor that lets time pass: one moves a fake clock,
 * the other pumps Qt events for real milliseconds. A test first queues its work, then calls
 * runFor, then compares what ran.
 */
#include "platform/desktop/QtScheduler.h"
#include "tests/support/FakeScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What every Scheduler promises, checked on virtual time and on the Qt event loop. Delays are in
// units: a second of virtual time, or 20 ms of the event loop's.

namespace {

struct VirtualTime {
    static constexpr double kUnit = 1.0;
    FakeScheduler scheduler;
    void runFor(double units) { scheduler.advance(units * kUnit); }
};

struct EventLoop {
    static constexpr double kUnit = 0.02;
    QtScheduler scheduler;
    void runFor(double units) {
        QDeadlineTimer deadline(qint64(units * kUnit * 1000));
        // Events are handled at least once, even for a duration of 0. runFor(5) lasts 5 * 0.02 *
        // 1000 = 100 ms.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (!deadline.hasExpired());
    }
};

template <typename Driver> class SchedulerContract : public ::testing::Test {
  protected:
    Driver driver;
    Scheduler& scheduler() { return driver.scheduler; }
    static double units(double count) { return count * Driver::kUnit; }
};

using Drivers = ::testing::Types<VirtualTime, EventLoop>;
TYPED_TEST_SUITE(SchedulerContract, Drivers);

TYPED_TEST(SchedulerContract, RunsInTimeOrderAndFifoAmongEqualTimes) {
    std::string order;
    // Queued first but due last, so the order of the calls alone cannot give the expected string.
    this->scheduler().postDelayed(this->units(3), [&] { order += "c"; });
    this->scheduler().postDelayed(this->units(1), [&] { order += "a"; });
    this->scheduler().postDelayed(this->units(1), [&] { order += "b"; });
    this->scheduler().post([&] { order += "0"; });
    this->driver.runFor(5);
    EXPECT_EQ(order, "0abc");
}

TYPED_TEST(SchedulerContract, CancelledWorkNeverRuns) {
    bool cancelledRan = false;
    bool laterRan = false;
    this->scheduler().postDelayed(this->units(1), [&] { cancelledRan = true; }).cancel();
    this->scheduler().postDelayed(this->units(2), [&] { laterRan = true; });

    auto target = std::make_shared<int>(0);
    int repeats = 0;
    // Declared ahead of the repetition because the closure cancels through it; it is assigned
    // before runFor lets the first firing happen.
    CancelHandle repeating;
    repeating = this->scheduler().repeat(this->units(1), target, [&] {
        if (++repeats == 2) repeating.cancel();
    });
    // Six units leave room for more than two firings, so a count of 2 shows that the cancel took
    // hold.
    this->driver.runFor(6);
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(laterRan);
    EXPECT_EQ(repeats, 2);
}

TYPED_TEST(SchedulerContract, ARepeatingTimerEndsWithItsTarget) {
    auto target = std::make_shared<int>(0);
    int runs = 0;
    this->scheduler().repeat(this->units(1), target, [&] {
        if (++runs == 2) target.reset();
    });
    this->driver.runFor(6);
    EXPECT_EQ(runs, 2);
}

TYPED_TEST(SchedulerContract, PostsFromManyThreadsArriveOnTheMainThreadInOrder) {
    constexpr int kThreads = 8;
    constexpr int kPosts = 100;
    const auto mainThread = std::this_thread::get_id();
    // One list for each thread: the order is checked within a thread's posts, while posts of
    // different threads may interleave. The closures write without a lock because they are
    // expected on the main thread alone.
    std::vector<std::vector<int>> received(kThreads);
    int offMainThread = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                this->scheduler().post([&, t, i] {
                    received[t].push_back(i);
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                });
        });
    // All 800 posts are queued before the main thread begins to run them.
    for (std::thread& thread : threads)
        thread.join();
    this->driver.runFor(1);
    std::vector<int> expected(kPosts);
    for (int i = 0; i < kPosts; ++i)
        expected[i] = i;
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(received[t], expected) << "thread " << t;
    EXPECT_EQ(offMainThread, 0);
}

} // namespace
