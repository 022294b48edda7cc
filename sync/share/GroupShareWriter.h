#pragma once

#include "model/ZKTreeItem.h"
#include "platform/foundation/ZKError.h"

#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// Writes tree snapshots on a serial queue of its own, so the main thread only hands them over.
// Only the newest snapshot counts: one handed over while an earlier one still waits replaces it,
// and the replaced one's completion comes with the write that replaced it. Completions come on the
// main thread (Scheduler::main), in the order the snapshots were handed over.
class GroupShareWriter {
  public:
    using Write = std::function<std::optional<ZKError>(const ZKTreeItemSnapshot&)>;
    using Done = std::function<void(const std::optional<ZKError>&)>;

    explicit GroupShareWriter(std::shared_ptr<SerialQueue> queue);
    // Finishes the writes handed over.
    ~GroupShareWriter();
    GroupShareWriter(const GroupShareWriter&) = delete;
    GroupShareWriter& operator=(const GroupShareWriter&) = delete;

    // The queue lets go of the snapshot once written. `write` runs on the queue.
    void write(ZKTreeItemSnapshot::Ptr snapshot, Write write, Done done);
    // Blocks until every snapshot handed over so far is written (or failed) and its completion
    // posted.
    void waitForWrites();

  private:
    struct Pending;
    std::shared_ptr<Pending> pending_;
    std::shared_ptr<SerialQueue> queue_; // last: destroyed first, it finishes the writes
};
