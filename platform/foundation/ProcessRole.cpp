/*
 * Keeps the role in one atomic, so threads can read it without locking.
 */
#include "platform/foundation/ProcessRole.h"

#include <atomic>

namespace {
std::atomic<ProcessRole::Kind> role{ProcessRole::Kind::App};
}

void ProcessRole::set(Kind kind) {
    role.store(kind);
}

ProcessRole::Kind ProcessRole::current() {
    return role.load();
}
