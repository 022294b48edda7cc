/*
 * Checks that snapshots waiting behind a busy queue collapse into one write of the newest, whose
 * result reaches the completions of all of them. Writes run on the queue's thread, while
 * completions wait for the main thread, which scheduler.runPending() stands in for. A test
 * therefore calls waitForWrites() before it reads what was written, and runPending() before it
 * reads dones.
 */
#include "sync/share/GroupShareWriter.h"

#include "platform/foundation/SerialQueue.h"
#include "tests/support/FakeScheduler.h"

#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each write records the id of the snapshot it was given and the thread it ran on.
struct WriterTest : ::testing::Test {
    ZKTreeItemSnapshot::Ptr snapshot(const std::string& id) {
        ZKTreeItemPtr item = ZKTreeItem::create<ZKTreeItem>();
        item->setID(id);
        return item->snapshot();
    }
    GroupShareWriter::Write recording(std::optional<ZKError> error = std::nullopt) {
        return [this, error](const ZKTreeItemSnapshot& item) {
            written.push_back(item.id());
            writerThreads.push_back(std::this_thread::get_id());
            return error;
        };
    }
    GroupShareWriter::Done noting(const std::string& name) {
        return [this, name](const std::optional<ZKError>& error) {
            dones.push_back(name + (error ? " failed" : " ok"));
        };
    }
    // Holds the queue until the returned promise is set.
    std::promise<void> block() {
        std::promise<void> release;
        // The shared future keeps the lambda copyable, which a plain std::future would not. The
        // caller must hold on to the promise: destroying it unset also ends the wait.
        queue->async([wait = release.get_future().share()] { wait.wait(); });
        return release;
    }

    FakeScheduler scheduler;
    std::shared_ptr<SerialQueue> queue = SerialQueue::create("test-writer");
    std::vector<std::string> written; // touched by the queue only while the test waits
    std::vector<std::thread::id> writerThreads;
    std::vector<std::string> dones;
};

TEST_F(WriterTest, SnapshotsHandedOverWhileOneWaitsAreWrittenOnceAsTheNewest) {
    GroupShareWriter writer(queue);
    // Without the block the queue could take "a" before "b" and "c" arrive.
    std::promise<void> release = block();
    std::weak_ptr<const ZKTreeItemSnapshot> newest;
    for (const char* id : {"a", "b", "c"}) {
        ZKTreeItemSnapshot::Ptr item = snapshot(id);
        newest = item;
        writer.write(std::move(item), recording(), noting(id));
    }
    // Has to precede waitForWrites(), which would otherwise wait on a queue that is itself
    // waiting.
    release.set_value();
    writer.waitForWrites();
    EXPECT_EQ(written, std::vector<std::string>{"c"});
    EXPECT_NE(writerThreads.front(), std::this_thread::get_id());
    EXPECT_TRUE(newest.expired()) << "the writer frees what it wrote";
    EXPECT_TRUE(dones.empty()) << "completions come through the main thread";

    scheduler.runPending();
    EXPECT_EQ(dones, (std::vector<std::string>{"a ok", "b ok", "c ok"}));

    // A snapshot handed over once the queue took the last one is a write of its own.
    writer.write(snapshot("d"), recording(ZKError{"File", 5, "disk"}), noting("d"));
    writer.write(snapshot("e"), recording(), noting("e"));
    writer.waitForWrites();
    scheduler.runPending();
    // Nothing holds the queue here, so "d" may be written by itself or be replaced by "e". Both
    // {c, d, e} and {c, e} are valid, hence only the ends are checked.
    EXPECT_EQ(written.front(), "c");
    EXPECT_EQ(written.back(), "e");
    EXPECT_EQ(dones.back(), "e ok");
}

TEST_F(WriterTest, AFailedWriteFailsEveryCompletionItCarries) {
    GroupShareWriter writer(queue);
    std::promise<void> release = block();
    writer.write(snapshot("a"), recording(), noting("a"));
    writer.write(snapshot("b"), recording(ZKError{"File", 28, "full"}), noting("b"));
    release.set_value();
    writer.waitForWrites();
    scheduler.runPending();
    EXPECT_EQ(written, std::vector<std::string>{"b"});
    // The write given with "a" would have succeeded but never ran; "a" shares the result of "b".
    EXPECT_EQ(dones, (std::vector<std::string>{"a failed", "b failed"}));
}

} // namespace
