#pragma once

#include <atomic>
#include <functional>
#include <memory>

// Cancels deferred or repeating work. Copies share one flag; cancelling is thread-safe and
// idempotent, and work that has not started by then never runs.
class CancelHandle {
  public:
    CancelHandle() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { flag_->store(true); }
    bool isCancelled() const { return flag_->load(); }

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Deferred and repeating work on the main thread: the Qt event loop in the app, virtual time in
// tests. `post` may be called from any thread; everything else from the main thread.
class Scheduler {
  public:
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    // Runs the task on the main thread soon, after work already posted.
    virtual void post(Task task) = 0;
    // Runs the task once after `seconds`, unless cancelled first.
    virtual CancelHandle postDelayed(double seconds, Task task) = 0;
    // Runs the task every `interval` seconds while `target` lives; the timer ends by itself once
    // the target is gone, so the target never has to remember to stop it.
    virtual CancelHandle repeat(double interval, std::weak_ptr<const void> target, Task task) = 0;

    // The main-thread scheduler of this process; set once at start-up (and by each test).
    static Scheduler& main();
    static void setMain(Scheduler* scheduler);
};
