/*
 * Checks on which thread blocks and completions run, and when. The worker is a real SerialQueue,
 * while the main thread's queue is a FakeScheduler that runs work only in runPending() or
 * advance(). A test therefore follows each hop by hand, draining the worker or running the main
 * queue in the order the work travels. Blocks capture locals by reference, so queued work has to
 * finish before the test returns.
 */
#include "util/ThreadHop.h"

#include "platform/foundation/SerialQueue.h"
#include "tests/support/FakeScheduler.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ThreadHopTest : public ::testing::Test {
  protected:
    // Waits until everything queued on the worker so far has run.
    void drainWorker() {
        // The queue is serial, so an empty synchronous block returns only after all earlier ones
        // have finished.
        worker->sync([] {});
    }

    // Declared before the worker and so destroyed after it.
    FakeScheduler scheduler;
    std::shared_ptr<SerialQueue> worker = SerialQueue::create("hop-test");
};

TEST_F(ThreadHopTest, OnTheMainThreadTheBlockRunsAtOnce) {
    ASSERT_TRUE(isMainThread());
    int runs = 0;
    performBlockOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(ThreadHopTest, FromAWorkerTheBlockIsQueuedToTheMainThread) {
    std::atomic<bool> ranOnMain{false};
    worker->async([&] {
        EXPECT_FALSE(isMainThread());
        performBlockOnMainThread([&] { ranOnMain = isMainThread(); });
    });
    drainWorker();
    // The worker has finished and the hop is queued, but the main queue has not been run yet.
    EXPECT_FALSE(ranOnMain);
    scheduler.runPending();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(ThreadHopTest, CompletionIsQueuedEvenWhenCallerIsMain) {
    std::vector<std::string> order;
    // The block runs inside the call and the completion does not, so a caller can finish its own
    // work before being called back.
    performBlockOnMainThread([&] { order.push_back("block"); }, [&] { order.push_back("completion"); });
    EXPECT_EQ(order, std::vector<std::string>{"block"});
    scheduler.runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"block", "completion"}));
}

TEST_F(ThreadHopTest, WithoutCompletionNothingRunsAtAll) {
    int runs = 0;
    // An explicit null completion also cancels the block, unlike the overload with one argument,
    // which runs it.
    performBlockOnMainThread([&] { ++runs; }, nullptr);
    scheduler.runPending();
    EXPECT_EQ(runs, 0);
}

TEST_F(ThreadHopTest, BlockRunsOnTheQueueAndCompletionComesBackToMain) {
    std::atomic<bool> blockOnWorker{false};
    bool completionOnMain = false;
    // No return thread is named, so the completion goes back to the caller's, here the main
    // thread.
    performBlockOnThread([&] { blockOnWorker = worker->isCurrent(); }, HopThread::queue(worker),
                         [&] { completionOnMain = isMainThread(); });
    drainWorker();
    EXPECT_TRUE(blockOnWorker);
    EXPECT_FALSE(completionOnMain); // only once the main thread runs its queue
    scheduler.runPending();
    EXPECT_TRUE(completionOnMain);
}

TEST_F(ThreadHopTest, CompletionReturnsToACallingQueue) {
    std::atomic<bool> completionOnWorker{false};
    bool blockRan = false;
    // The last argument names where the completion goes. The block needs the main queue first, so
    // here the scheduler runs before the worker is drained.
    performBlockOnThread([&] { blockRan = true; }, HopThread::main(),
                         [&] { completionOnWorker = worker->isCurrent(); }, HopThread::queue(worker));
    scheduler.runPending();
    EXPECT_TRUE(blockRan);
    drainWorker();
    EXPECT_TRUE(completionOnWorker);
}

TEST_F(ThreadHopTest, WorkForAQueueThatIsGoneIsDropped) {
    // The temporary shared_ptr was the only owner, so the queue is already gone when this
    // statement ends.
    const HopThread gone = HopThread::queue(std::weak_ptr<SerialQueue>(SerialQueue::create("gone")));
    bool ran = false;
    performBlockOnThread([&] { ran = true; }, gone, nullptr);
    EXPECT_FALSE(ran);
}

TEST_F(ThreadHopTest, HopWithoutThreadOrBlockDoesNothing) {
    int runs = 0;
    // The fields are block, completion and thread. If the thread or the block is missing, the
    // completion is dropped too.
    performBlockWithCompletion({[&] { ++runs; }, [&] { ++runs; }, std::nullopt});
    performBlockWithCompletion({nullptr, [&] { ++runs; }, HopThread::main()});
    scheduler.runPending();
    EXPECT_EQ(runs, 0);
}

TEST_F(ThreadHopTest, DelayedBlockRunsAfterItsDelay) {
    int runs = 0;
    performAfterDelay(2.5, [&] { ++runs; });
    scheduler.advance(2.4);
    EXPECT_EQ(runs, 0);
    // The block is due once exactly 2.5 seconds have passed, not only after them.
    scheduler.advance(0.1);
    EXPECT_EQ(runs, 1);
}

// A caller on a serial queue once got its completion, and its delayed block, on the main thread.
TEST_F(ThreadHopTest, FromAQueueCompletionAndDelayedBlockReturnToThatQueue) {
    std::atomic<bool> blockOnMain{false}, completionOnWorker{false}, delayedOnWorker{false};
    // Both calls are made on the worker, which makes it the thread to return to. The first drain
    // issues them, runPending() runs the block and sends the completion back, and the second drain
    // runs that. The delayed block needs the clock advanced and then a third drain.
    worker->async([&] {
        performBlockOnMainThread([&] { blockOnMain = isMainThread(); },
                                 [&] { completionOnWorker = worker->isCurrent(); });
        performAfterDelay(1, [&] { delayedOnWorker = worker->isCurrent(); });
    });
    drainWorker();
    scheduler.runPending();
    EXPECT_TRUE(blockOnMain);
    drainWorker();
    EXPECT_TRUE(completionOnWorker);
    EXPECT_FALSE(delayedOnWorker);
    scheduler.advance(1);
    drainWorker();
    EXPECT_TRUE(delayedOnWorker);
}

} // namespace
