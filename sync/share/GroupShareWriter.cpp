#include "sync/share/GroupShareWriter.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "util/FreedHeapBound.h"

#include <mutex>
#include <utility>
#include <vector>

// The newest snapshot not yet taken by the queue, and the completions waiting for its write.
struct GroupShareWriter::Pending {
    std::mutex mutex;
    ZKTreeItemSnapshot::Ptr snapshot;
    Write write;
    std::vector<Done> dones;
};

GroupShareWriter::GroupShareWriter(std::shared_ptr<SerialQueue> queue)
    : pending_(std::make_shared<Pending>()), queue_(std::move(queue)) {}

GroupShareWriter::~GroupShareWriter() = default;

void GroupShareWriter::write(ZKTreeItemSnapshot::Ptr snapshot, Write write, Done done) {
    {
        std::lock_guard lock(pending_->mutex);
        const bool waiting = pending_->snapshot != nullptr;
        pending_->snapshot = std::move(snapshot);
        pending_->write = std::move(write);
        pending_->dones.push_back(std::move(done));
        // The queued write not started yet takes the newer snapshot.
        if (waiting) return;
    }
    queue_->async([pending = pending_] {
        ZKTreeItemSnapshot::Ptr snapshot;
        Write write;
        std::vector<Done> dones;
        {
            std::lock_guard lock(pending->mutex);
            snapshot = std::move(pending->snapshot);
            write = std::move(pending->write);
            dones.swap(pending->dones);
        }
        std::optional<ZKError> error = write(*snapshot);
        // Let go here: when the live tree changed meanwhile, this is the last hold on the nodes it
        // no longer shares, and freeing them is work the main thread is spared.
        snapshot.reset();
        // The share follows the load and every change: the heaps its encoding and the start's load
        // left freed go back here.
        handBackFreedHeap();
        Scheduler::main().post([error = std::move(error), dones = std::move(dones)] {
            for (const Done& done : dones)
                done(error);
        });
    });
}

void GroupShareWriter::waitForWrites() {
    queue_->sync([] {});
}
