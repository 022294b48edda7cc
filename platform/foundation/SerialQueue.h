#pragma once

#include <functional>
#include <memory>
#include <string>

// One worker thread running submitted work in FIFO order. Destroying the queue finishes the work
// already submitted, then joins the thread; never destroy a queue from its own worker.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
  public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string label);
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
    // The queue whose worker is the calling thread; empty elsewhere, and for a queue that no
    // shared_ptr owns.
    static std::weak_ptr<SerialQueue> current();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
