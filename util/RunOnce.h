#pragma once

#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Blocks run once per installation, every N calls or once per launch, remembered in the user
// defaults; and the launch counter. Main thread only. Values found under the keys are read as
// stored data: a value of another kind counts as absent.

using OnceBlock = std::function<void()>;

// Runs the block the first time only. The flag is set and saved before the block runs, so a
// block that throws or ends the process is not run again.
void completeBlockOnce(const OnceBlock& block, std::string_view key,
                       UserDefaults& defaults = UserDefaults::standard());
// The same, running `elseBlock` on every later call.
void completeBlockOnce(const OnceBlock& block, const OnceBlock& elseBlock, std::string_view key,
                       UserDefaults& defaults = UserDefaults::standard());

// Runs the block on calls N+1, 2N+1, ... and `elseBlock` on all others (the first included).
// With N below 1 only `elseBlock` runs.
void completeBlockAfterEachNIteration(const OnceBlock& block, const OnceBlock& elseBlock, std::int64_t n,
                                      std::string_view key,
                                      UserDefaults& defaults = UserDefaults::standard());
void completeBlockAfterEachNIteration(const OnceBlock& block, std::int64_t n, std::string_view key,
                                      UserDefaults& defaults = UserDefaults::standard());

// completeBlockOnce, doing nothing for no block or an empty key.
void performOnce(const OnceBlock& block, std::string_view key,
                 UserDefaults& defaults = UserDefaults::standard());
// Runs the block at most once per launch (see incrementSessionNumber).
void performOncePerSession(const OnceBlock& block, std::string_view key,
                           UserDefaults& defaults = UserDefaults::standard());
// Runs the block on the third call with the key only.
void performAtThirdCall(const OnceBlock& block, std::string_view key,
                        UserDefaults& defaults = UserDefaults::standard());

// Counts a launch in "SessionInfo" ({"Number": launches, "StartDate": now}); called once per
// launch. A stored value that is not a dictionary with a number "Number" and a date "StartDate"
// starts the count again.
void incrementSessionNumber(UserDefaults& defaults = UserDefaults::standard());
// The launch count; 0 before the first launch was counted.
std::int64_t currentSessionNumber(UserDefaults& defaults = UserDefaults::standard());
// Seconds since this launch was counted; none before.
std::optional<double> currentSessionDuration(UserDefaults& defaults = UserDefaults::standard());
