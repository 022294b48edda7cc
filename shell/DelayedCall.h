#pragma once

#include "platform/foundation/Scheduler.h"

#include <functional>
#include <memory>

// Runs the task on the main scheduler after `seconds`, unless `owner` is gone by then (the owner
// keeps the token for its lifetime, so delayed work never reaches a destroyed object) or the
// handle answered was cancelled.
CancelHandle postDelayedWhileAlive(const std::shared_ptr<char>& owner, double seconds,
                                   std::function<void()> task);
