#include "widget/TimeText.h"

#include <cmath>
#include <cstdio>

namespace TimeText {

std::string positional(std::int64_t seconds) {
    if (seconds <= 0) return "0:00";
    const std::int64_t hours = seconds / 3600, minutes = seconds % 3600 / 60, rest = seconds % 60;
    char text[48];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)hours, (long long)minutes,
                      (long long)rest);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", (long long)minutes, (long long)rest);
    return text;
}

std::string forEntry(const SimpleEntry& entry, double now) {
    if (!entry.isActive || !entry.endDate) return positional(entry.intervalToEnd);
    const double left = *entry.endDate - now;
    // A day is far beyond any interval; the bound keeps a damaged date from overflowing.
    return positional(left > 0 ? std::int64_t(std::ceil(std::min(left, 1.0e9))) : 0);
}

} // namespace TimeText
