#include "platform/foundation/SerialQueue.h"

#include <future>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

TEST(SerialQueue, KeepsEachPostersOrderWhenThreadsPostConcurrently) {
    constexpr int posters = 8, perPoster = 500;
    std::vector<std::pair<int, int>> ran; // touched only on the queue
    {
        auto queue = SerialQueue::create("fifo");
        std::vector<std::thread> threads;
        for (int p = 0; p < posters; ++p)
            threads.emplace_back([&, p] {
                for (int i = 0; i < perPoster; ++i)
                    queue->async([&ran, p, i] { ran.emplace_back(p, i); });
            });
        for (auto& t : threads)
            t.join();
    } // the destructor drains what was submitted

    ASSERT_EQ(ran.size(), std::size_t(posters * perPoster));
    std::map<int, int> next;
    for (auto [p, i] : ran) {
        EXPECT_EQ(i, next[p]) << "poster " << p;
        next[p] = i + 1;
    }
}

TEST(SerialQueue, SyncRunsAfterEarlierWorkOnTheWorkerAndWaits) {
    auto owned = SerialQueue::create("sync");
    SerialQueue& queue = *owned;
    std::vector<int> order;
    queue.async([&] {
        std::this_thread::yield();
        order.push_back(1);
    });
    bool onQueue = false;
    queue.sync([&] {
        onQueue = queue.isCurrent();
        order.push_back(2);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncFromItsOwnWorkerRunsAtOnce) {
    auto owned = SerialQueue::create("reentrant");
    SerialQueue& queue = *owned;
    int ran = 0;
    queue.sync([&] { queue.sync([&] { ++ran; }); });
    EXPECT_EQ(ran, 1);
}

TEST(SerialQueue, IsCurrentOnlyOnItsOwnWorker) {
    auto ownedA = SerialQueue::create("a"), ownedB = SerialQueue::create("b");
    SerialQueue &a = *ownedA, &b = *ownedB;
    bool aOnA = false, bOnA = true;
    a.sync([&] {
        aOnA = a.isCurrent();
        bOnA = b.isCurrent();
    });
    EXPECT_TRUE(aOnA);
    EXPECT_FALSE(bOnA);
    EXPECT_EQ(a.label(), "a");
}

// The app's three queues were made with new and no shared_ptr owned them: current() was empty on
// them, so a hop from their work came back to the main thread instead.
TEST(SerialQueue, EveryQueueFindsItselfFromItsOwnWork) {
    auto made = SerialQueue::create("made");
    for (SerialQueue* queue : {made.get(), &SerialQueue::forProcess("for the process")}) {
        SCOPED_TRACE(queue->label());
        SerialQueue* found = nullptr;
        queue->sync([&] { found = SerialQueue::current().lock().get(); });
        EXPECT_EQ(found, queue);
    }
    EXPECT_TRUE(SerialQueue::current().expired()) << "no queue on the test's own thread";
}

// A queue whose last owner let go inside its own work joined its own thread from the destructor,
// which ended the process.
TEST(SerialQueue, QueueWhoseLastOwnerLetsGoInItsOwnWorkFinishesThatWork) {
    auto queue = SerialQueue::create("owned by its work");
    std::promise<void> released;
    auto ranAfter = std::make_shared<std::promise<SerialQueue*>>();
    std::future<SerialQueue*> found = ranAfter->get_future();
    queue->async([owner = queue, released = released.get_future().share()] { released.wait(); });
    // Submitted before the end, so it still runs, with no queue left to be current.
    queue->async([ranAfter] { ranAfter->set_value(SerialQueue::current().lock().get()); });
    queue.reset();
    released.set_value(); // the first work ends, and with it the last owner
    EXPECT_EQ(found.get(), nullptr);
}
