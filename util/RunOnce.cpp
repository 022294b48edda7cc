/*
 * Runs blocks once, once per session, at the third call or at every n-th count, keeping flags and
 * counters in the given UserDefaults under the caller's key. Session number and start date share
 * one dictionary, which incrementSessionNumber advances and the per-session functions read. Except
 * for the n-th count, the new state is saved before the block runs, so an interrupted block is not
 * repeated.
 */
#include "util/RunOnce.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ZKLog.h"

#include <limits>

namespace {

const char* const kSessionInfoKey = "SessionInfo";
const char* const kNumberKey = "Number";
const char* const kStartDateKey = "StartDate";

// Counters read from the defaults are stored data: one at the top of the range stays there.
std::int64_t incremented(std::int64_t count) {
    return count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
}

// Writes the defaults to disk before the caller runs a block that must not repeat; a failure
// leaves the change pending for the next save and is logged.
void saveNow(UserDefaults& defaults, std::string_view key) {
    if (auto error = defaults.synchronize())
        ZKLog::log("WARNING::Can't save defaults for %.*s: %s", int(key.size()), key.data(),
                   error->message.c_str());
}

// A dictionary with a missing or wrongly typed entry counts as none, so callers can read both keys
// without checking again.
std::optional<Value::Dictionary> validSessionInfo(UserDefaults& defaults) {
    auto info = defaults.dictionaryForKey(kSessionInfoKey);
    if (!info) return std::nullopt;
    const Value dictionary(*info);
    if (!dictionary[kNumberKey].isNumber() || !dictionary[kStartDateKey].isDate()) return std::nullopt;
    return info;
}

} // namespace

void completeBlockOnce(const OnceBlock& block, std::string_view key, UserDefaults& defaults) {
    completeBlockOnce(block, nullptr, key, defaults);
}

void completeBlockOnce(const OnceBlock& block, const OnceBlock& elseBlock, std::string_view key,
                       UserDefaults& defaults) {
    if (defaults.boolForKey(key)) {
        if (elseBlock) elseBlock();
        return;
    }
    // Setting the flag before the block also means that a nested call with the same key takes the
    // else path.
    defaults.setBoolForKey(true, key);
    saveNow(defaults, key);
    if (block) block();
}

void completeBlockAfterEachNIteration(const OnceBlock& block, const OnceBlock& elseBlock, std::int64_t n,
                                      std::string_view key, UserDefaults& defaults) {
    const std::int64_t count = defaults.integerForKey(key);
    // The count is the number of earlier calls, and 0 is never due. From a stored 0 with n = 3,
    // calls one to three take the else block and the fourth, seeing 3, takes the block. Testing n
    // first keeps the remainder from dividing by zero.
    const bool due = n >= 1 && count != 0 && count % n == 0;
    const OnceBlock& chosen = due ? block : elseBlock;
    if (chosen) chosen();
    // Written after the block has run, and not saved to disk here.
    defaults.setIntegerForKey(incremented(count), key);
}

void completeBlockAfterEachNIteration(const OnceBlock& block, std::int64_t n, std::string_view key,
                                      UserDefaults& defaults) {
    completeBlockAfterEachNIteration(block, nullptr, n, key, defaults);
}

void performOnce(const OnceBlock& block, std::string_view key, UserDefaults& defaults) {
    if (!block || key.empty()) return;
    completeBlockOnce(block, key, defaults);
}

void performOncePerSession(const OnceBlock& block, std::string_view key, UserDefaults& defaults) {
    if (!block || key.empty()) return;
    // The key holds the number of the session that last ran the block, so the block becomes due
    // again once incrementSessionNumber has moved on.
    const Value session(currentSessionNumber(defaults));
    if (defaults.objectForKey(key) == session) return;
    defaults.setObjectForKey(session, key);
    saveNow(defaults, key);
    block();
}

void performAtThirdCall(const OnceBlock& block, std::string_view key, UserDefaults& defaults) {
    if (!block || key.empty()) return;
    const std::int64_t count = defaults.integerForKey(key);
    defaults.setIntegerForKey(incremented(count), key);
    saveNow(defaults, key);
    // The count was read before the increment, so 2 means two earlier calls. Later calls see 3 and
    // more, and the block stays silent.
    if (count == 2) block();
}

void incrementSessionNumber(UserDefaults& defaults) {
    const double now = Clock::now();
    // Without valid info the number starts at 0 and is stored as 1. With it, other entries of the
    // dictionary are kept.
    Value::Dictionary info = validSessionInfo(defaults).value_or(
        Value::Dictionary{{kNumberKey, Value(0)}, {kStartDateKey, Value::date(now)}});
    info[kNumberKey] = Value(incremented(info[kNumberKey].toInt64()));
    info[kStartDateKey] = Value::date(now);
    defaults.setObjectForKey(Value(std::move(info)), kSessionInfoKey);
    saveNow(defaults, kSessionInfoKey);
}

std::int64_t currentSessionNumber(UserDefaults& defaults) {
    const auto info = validSessionInfo(defaults);
    return info ? info->at(kNumberKey).toInt64() : 0;
}

// None without valid session info; negative when the clock now reads earlier than the stored
// start.
std::optional<double> currentSessionDuration(UserDefaults& defaults) {
    const auto info = validSessionInfo(defaults);
    if (!info) return std::nullopt;
    return Clock::now() - info->at(kStartDateKey).dateValue();
}
