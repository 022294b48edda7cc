#pragma once

#include "platform/foundation/Scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Virtual time for tests. Installs itself as the main scheduler and fixes the Clock at its time;
// `advance` runs due work in time order, FIFO among equal times, moving the Clock with it.
class FakeScheduler : public Scheduler {
  public:
    explicit FakeScheduler(double startSecondsSince1970 = 1'700'000'000);
    ~FakeScheduler() override;

    void post(Task task) override;
    CancelHandle postDelayed(double seconds, Task task) override;
    CancelHandle repeat(double interval, std::weak_ptr<const void> target, Task task) override;

    double now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Runs everything due up to now + seconds (including work that due work schedules).
    void advance(double seconds);
    // Runs what is due now, without moving time.
    void runPending() { advance(0); }
    // Work on other threads that answers through post() (a writer queue): after each task, advance
    // calls `wait` until it returns, so that background work takes no virtual time. Kept while the
    // returned token lives.
    std::shared_ptr<void> waitForBackground(std::function<void()> wait);
    // Number of queued entries that are not cancelled.
    std::size_t pendingCount() const;

  private:
    struct Entry {
        Task task;
        CancelHandle handle;
    };
    void enqueue(double delay, Entry entry);
    void waitForBackgroundWork();

    double now_;
    std::uint64_t sequence_ = 0;
    mutable std::mutex mutex_; // guards now_ and the queue: post() may come from another thread
    std::map<std::pair<double, std::uint64_t>, Entry> queue_;
    std::vector<std::weak_ptr<std::function<void()>>> background_; // main thread only
};
