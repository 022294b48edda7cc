#pragma once

#include <functional>
#include <memory>
#include <string>

// One worker thread running submitted work in FIFO order. Destroying the queue finishes the work
// already submitted, then joins the thread; destroyed from its own work (its last owner let go
// there), it returns at once and the worker finishes that work on its own. Queues are made only by
// the factories, owned by shared_ptr, so that current() finds every one.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
  public:
    using Task = std::function<void()>;

    static std::shared_ptr<SerialQueue> create(std::string label);
    // A queue for the rest of the process, never destroyed, so that exit never waits for its work.
    static SerialQueue& forProcess(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;
    // Thread-safe.
    void async(Task task);
    // Runs the task on the queue and waits for it. Called from the queue itself it runs the task
    // at once instead of waiting for itself forever.
    void sync(Task task);
    // Whether the calling thread is this queue's worker.
    bool isCurrent() const;
    // The queue whose worker is the calling thread; empty elsewhere.
    static std::weak_ptr<SerialQueue> current();

  private:
    explicit SerialQueue(std::string label);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
