#include "shell/DelayedCall.h"

#include "platform/foundation/Scheduler.h"

void postDelayedWhileAlive(const std::shared_ptr<char>& owner, double seconds, std::function<void()> task) {
    std::weak_ptr<char> alive = owner;
    Scheduler::main().postDelayed(seconds, [alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}
