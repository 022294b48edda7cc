/*
 * Keeps tasks in a map ordered by due time and then by sequence number, and lets advance take them
 * out one at a time, setting the Clock before each. Tasks run with the mutex released, because
 * they may themselves post, cancel or advance. Background work is waited for before the first task
 * and after each one, so whatever it posts is queued before the next task is chosen.
 */
#include "tests/support/FakeScheduler.h"

#include "platform/foundation/Clock.h"

FakeScheduler::FakeScheduler(double start) : now_(start) {
    Clock::setFixedNow(now_);
    Scheduler::setMain(this);
}

FakeScheduler::~FakeScheduler() {
    Scheduler::setMain(nullptr);
    Clock::setFixedNow(std::nullopt);
}

void FakeScheduler::enqueue(double delay, Entry entry) {
    std::lock_guard lock(mutex_); // post() may come from another thread while advance() moves now_
    // A negative delay counts as due now. The sequence number keeps keys unique and equal times in
    // posting order.
    queue_.emplace(std::make_pair(now_ + std::max(0.0, delay), sequence_++), std::move(entry));
}

void FakeScheduler::post(Task task) {
    enqueue(0, {std::move(task), CancelHandle()});
}

CancelHandle FakeScheduler::postDelayed(double seconds, Task task) {
    CancelHandle handle;
    enqueue(seconds, {std::move(task), handle});
    return handle;
}

CancelHandle FakeScheduler::repeat(double interval, std::weak_ptr<const void> target, Task task) {
    CancelHandle handle;
    // Each firing schedules the next one; the chain stops when the target dies or on cancel.
    auto fire = std::make_shared<Task>();
    *fire = [this, interval, target, task = std::move(task), handle, weakFire = std::weak_ptr<Task>(fire)] {
        if (target.expired()) {
            handle.cancel();
            return;
        }
        task();
        // The closure refers to itself weakly, since a strong reference would be a cycle and never
        // be freed; the queued entry is what keeps it alive. The next firing is timed from now_
        // after the task has run.
        if (auto next = weakFire.lock(); next && !handle.isCancelled())
            enqueue(interval, {[next] { (*next)(); }, handle});
    };
    enqueue(interval, {[fire] { (*fire)(); }, handle});
    return handle;
}

std::shared_ptr<void> FakeScheduler::waitForBackground(std::function<void()> wait) {
    auto token = std::make_shared<std::function<void()>>(std::move(wait));
    background_.push_back(token);
    return token;
}

void FakeScheduler::waitForBackgroundWork() {
    std::erase_if(background_, [](const auto& wait) { return wait.expired(); });
    // Iterates over a copy, as a wait may register another and reallocate the vector.
    for (const auto& weak : std::vector(background_))
        if (auto wait = weak.lock()) (*wait)();
}

void FakeScheduler::advance(double seconds) {
    waitForBackgroundWork();
    double end;
    {
        std::lock_guard lock(mutex_);
        end = now_ + std::max(0.0, seconds);
    }
    for (;;) {
        Entry entry;
        double due;
        {
            std::lock_guard lock(mutex_);
            auto it = queue_.begin();
            // The end is fixed up front, so a task repeating every 10 seconds runs twice in
            // advance(25), at 10 and 20, and its firing at 30 stays queued.
            if (it == queue_.end() || it->first.first > end) break;
            now_ = std::max(now_, it->first.first);
            due = now_;
            entry = std::move(it->second);
            queue_.erase(it);
        }
        Clock::setFixedNow(due);
        // A cancelled entry is dropped only here, when its time comes; until then it stays in the
        // queue, which is why pendingCount filters.
        if (!entry.handle.isCancelled()) entry.task();
        waitForBackgroundWork();
    }
    std::lock_guard lock(mutex_);
    // An advance inside a task may have gone further; time never runs back.
    now_ = std::max(now_, end);
    Clock::setFixedNow(now_);
}

std::size_t FakeScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [key, entry] : queue_)
        n += entry.handle.isCancelled() ? 0 : 1;
    return n;
}
