#include "platform/foundation/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// The queue whose worker runs on this thread.
thread_local SerialQueue* currentQueue = nullptr;
} // namespace

struct SerialQueue::Impl {
    SerialQueue* owner = nullptr;
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    bool stopping = false;
    // The queue was destroyed by its own work: the worker frees this state once it is done.
    bool orphaned = false;
    std::thread worker;

    static void run(Impl* impl) {
        currentQueue = impl->owner;
        for (;;) {
            Task task;
            {
                std::unique_lock lock(impl->mutex);
                impl->wake.wait(lock, [&] { return impl->stopping || !impl->tasks.empty(); });
                if (impl->tasks.empty()) break; // stopping, and everything submitted has run
                task = std::move(impl->tasks.front());
                impl->tasks.pop_front();
            }
            task();
        }
        bool orphaned = false;
        {
            std::lock_guard lock(impl->mutex);
            orphaned = impl->orphaned;
        }
        if (orphaned) delete impl;
    }
};

SerialQueue::SerialQueue(std::string label) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->label = std::move(label);
    impl_->worker = std::thread([impl = impl_.get()] { Impl::run(impl); });
}

std::shared_ptr<SerialQueue> SerialQueue::create(std::string label) {
    return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(label)));
}

SerialQueue& SerialQueue::forProcess(std::string label) {
    static std::mutex mutex;
    static auto* kept = new std::vector<std::shared_ptr<SerialQueue>>; // never destroyed
    std::lock_guard lock(mutex);
    return *kept->emplace_back(create(std::move(label)));
}

SerialQueue::~SerialQueue() {
    const bool fromItsOwnWork = isCurrent();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->orphaned = fromItsOwnWork;
    }
    impl_->wake.notify_one();
    if (!fromItsOwnWork) {
        impl_->worker.join();
        return;
    }
    // The last owner let go inside the queue's work (a thread cannot join itself): the worker
    // finishes what was submitted, and no longer names this queue as current.
    currentQueue = nullptr;
    impl_->worker.detach();
    impl_.release();
}

const std::string& SerialQueue::label() const {
    return impl_->label;
}

void SerialQueue::async(Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->tasks.push_back(std::move(task));
    }
    impl_->wake.notify_one();
}

void SerialQueue::sync(Task task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == impl_->worker.get_id();
}

std::weak_ptr<SerialQueue> SerialQueue::current() {
    return currentQueue ? currentQueue->weak_from_this() : std::weak_ptr<SerialQueue>();
}
