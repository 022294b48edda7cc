/*
 * Holds the process's scheduler as a plain pointer it never deletes; setMain must store one before
 * main() is called, or main() aborts.
 */
#include "platform/foundation/Scheduler.h"

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace {
std::atomic<Scheduler*> mainScheduler{nullptr};
} // namespace

Scheduler& Scheduler::main() {
    Scheduler* s = mainScheduler.load();
    if (!s) {
        std::cerr << "Scheduler::main() used before a scheduler was set\n";
        std::abort();
    }
    return *s;
}

void Scheduler::setMain(Scheduler* scheduler) {
    mainScheduler.store(scheduler);
}
