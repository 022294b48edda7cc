#pragma once

#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// Hops of work between threads. A thread that receives hopped work is the main thread (its
// scheduler) or a serial queue; queued work is never waited for.

using HopBlock = std::function<void()>;

// A thread that runs queued work.
class HopThread {
  public:
    static HopThread main();
    // The thread that calls: the serial queue whose work is running, else the main thread.
    static HopThread current();
    // Work queued after the queue is gone is dropped, as on a thread that has ended.
    static HopThread queue(std::weak_ptr<SerialQueue> queue);

    void post(HopBlock work) const;

  private:
    explicit HopThread(std::weak_ptr<SerialQueue> queue, bool isMain)
        : queue_(std::move(queue)), isMain_(isMain) {}
    std::weak_ptr<SerialQueue> queue_;
    bool isMain_;
};

// Whether the calling thread is the process's main thread.
bool isMainThread();

// Runs the block now on the main thread, else queues it there.
void performBlockOnMainThread(HopBlock block);
// Does nothing unless both are given. The block runs on the main thread as above; then the
// completion is queued to `caller` (the calling thread), even when that is the main thread.
void performBlockOnMainThread(HopBlock block, HopBlock completion,
                              const HopThread& caller = HopThread::current());
// Does nothing without a block. Queues the block to `thread`; after it has run, the completion
// (when given) is queued to `caller`.
void performBlockOnThread(HopBlock block, const HopThread& thread, HopBlock completion,
                          const HopThread& caller = HopThread::current());

// What one hop carries between threads.
struct ThreadHop {
    HopBlock block;
    HopBlock completion;             // optional
    std::optional<HopThread> thread; // where the completion returns
};
// Runs the block, then queues the completion, when present, to the hop's thread. Nothing without
// a block or a thread.
void performBlockWithCompletion(const ThreadHop& hop);

void performBlock(const HopBlock& block);
// Runs the block on the calling thread (its serial queue, else the main thread) after the delay,
// timed by the main scheduler.
void performAfterDelay(double seconds, HopBlock block);
