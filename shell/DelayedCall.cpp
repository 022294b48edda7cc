/*
 * Ties a delayed task to its owner's lifetime through a weak token, so waiting never keeps the
 * owner's token alive.
 */
#include "shell/DelayedCall.h"

CancelHandle postDelayedWhileAlive(const std::shared_ptr<char>& owner, double seconds,
                                   std::function<void()> task) {
    std::weak_ptr<char> alive = owner;
    return Scheduler::main().postDelayed(seconds, [alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}
