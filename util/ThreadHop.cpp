/*
 * Sends blocks to the main scheduler or a serial queue and brings completions back to a chosen
 * thread. The forms with a completion pack both blocks and the return thread into a ThreadHop,
 * which travels inside the posted lambda; performBlockWithCompletion then runs the block at the
 * destination and posts the completion back.
 */
#include "util/ThreadHop.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"

#include <unistd.h>

HopThread HopThread::main() {
    return HopThread({}, true);
}

HopThread HopThread::current() {
    // An empty weak pointer also counts as expired, so a caller outside any serial queue gets the
    // main thread.
    std::weak_ptr<SerialQueue> queue = SerialQueue::current();
    return queue.expired() ? main() : HopThread(std::move(queue), false);
}

HopThread HopThread::queue(std::weak_ptr<SerialQueue> queue) {
    return HopThread(std::move(queue), false);
}

void HopThread::post(HopBlock work) const {
    if (isMain_) {
        Scheduler::main().post(std::move(work));
    } else if (auto queue = queue_.lock()) {
        queue->async(std::move(work));
    }
}

// The main thread is the one the process started with: its thread id is the process id.
bool isMainThread() {
    return gettid() == getpid();
}

void performBlockOnMainThread(HopBlock block) {
    if (!block) return;
    if (isMainThread())
        block();
    else
        HopThread::main().post(std::move(block));
}

void performBlockOnMainThread(HopBlock block, HopBlock completion, const HopThread& caller) {
    if (!block || !completion) return;
    ThreadHop hop{std::move(block), std::move(completion), caller};
    performBlockOnMainThread([hop = std::move(hop)] { performBlockWithCompletion(hop); });
}

void performBlockOnThread(HopBlock block, const HopThread& thread, HopBlock completion,
                          const HopThread& caller) {
    if (!block) return;
    thread.post([hop = ThreadHop{std::move(block), std::move(completion), caller}] {
        performBlockWithCompletion(hop);
    });
}

void performBlockWithCompletion(const ThreadHop& hop) {
    if (!hop.block || !hop.thread) return;
    hop.block();
    if (hop.completion) hop.thread->post(hop.completion);
}

void performBlock(const HopBlock& block) {
    if (block) block();
}

void performAfterDelay(double seconds, HopBlock block) {
    if (!block) return;
    // Taken before the delay starts, because the timed lambda runs on the main scheduler, where
    // current() would no longer name the caller's queue.
    const HopThread caller = HopThread::current();
    Scheduler::main().postDelayed(seconds, [caller, block = std::move(block)] { caller.post(block); });
}
