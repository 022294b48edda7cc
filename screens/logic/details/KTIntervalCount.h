#pragma once

#include "screens/logic/details/DigitText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class KTTask;

// How the count fields set a task's number of completed work intervals.
namespace KTIntervalCount {

// The most a count field sets.
inline constexpr std::uint64_t kMaximum = 9999;

// The text's digits read as one number, saturating at kMaximum; none when it holds no digit.
inline std::optional<std::uint64_t> fromText(std::string_view text) {
    return readDigits(text, kMaximum);
}

// Raises the count at once, the missing intervals added as one batch ending now. Lowering asks
// first, naming how many go, and then deletes the newest intervals as they were when asked (those
// still recorded). `changed` runs after a change, not after Cancel; nothing runs once the task is
// gone or out of its list.
void apply(const std::shared_ptr<KTTask>& task, std::uint64_t count, std::function<void()> changed);

} // namespace KTIntervalCount
