/*
 * Checks the Qt scheduler on a real event loop: work is posted from a worker or the main thread,
 * events are pumped until a condition holds, and the recorded effects are compared. Where work
 * must not run, a later event or timer serves as the marker: once it has arrived, the dropped work
 * has had its chance.
 */
#include "platform/desktop/QtScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs the event loop until `done` holds; fails after a generous deadline instead of hanging.
template <typename Predicate> bool processEventsUntil(Predicate done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met by the last batch of events counts even when the
    // deadline passed meanwhile.
    return done();
}

TEST(QtScheduler, PostFromAnotherThreadRunsOnTheMainThreadInOrder) {
    QtScheduler scheduler;
    std::vector<int> order;
    std::vector<bool> onMainThread;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            scheduler.post([&, i] {
                order.push_back(i);
                onMainThread.push_back(QThread::currentThread() == qApp->thread());
            });
    });
    // The worker has finished posting before the main thread turns its event loop, so no post can
    // run early on this thread.
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true, true}));
}

TEST(QtScheduler, AfterCloseWorkPostedFromAnotherThreadIsDropped) {
    QtScheduler scheduler;
    bool ran = false;
    bool marker = false;
    scheduler.close();
    std::thread worker([&] { scheduler.post([&] { ran = true; }); });
    worker.join();
    // Anything the post had queued would run before this later event.
    QMetaObject::invokeMethod(&scheduler, [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(processEventsUntil([&] { return marker; }));
    EXPECT_FALSE(ran);
}

TEST(QtScheduler, CancelledDelayedWorkNeverRuns) {
    QtScheduler scheduler;
    bool cancelledRan = false;
    bool laterRan = false;
    // Due at once, and so ahead of the 10 ms timer whose run ends the wait.
    scheduler.postDelayed(0, [&] { cancelledRan = true; }).cancel();
    scheduler.postDelayed(0.01, [&] { laterRan = true; });
    ASSERT_TRUE(processEventsUntil([&] { return laterRan; }));
    EXPECT_FALSE(cancelledRan);
}

TEST(QtScheduler, RepeatingWorkEndsWhenItsTargetDies) {
    QtScheduler scheduler;
    auto target = std::make_shared<int>(0);
    int runs = 0;
    // The closure takes target by reference: a copied shared_ptr inside it would keep the target
    // alive past the reset.
    scheduler.repeat(0.001, target, [&] {
        if (++runs == 2) target.reset();
    });
    ASSERT_TRUE(processEventsUntil([&] { return runs == 2; }));
    // The timer deletes itself at the first firing after the target died.
    ASSERT_TRUE(processEventsUntil([&] { return scheduler.findChildren<QObject*>().isEmpty(); }));
    EXPECT_EQ(runs, 2);
}

} // namespace
