#pragma once

#include "widget/SimpleEntry.h"

#include <cstdint>
#include <string>

// The widget's time text, positional: "m:ss", and "h:mm:ss" from an hour on (1500 "25:00", 59
// "0:59", 3725 "1:02:05"); 0 or less reads "0:00".
namespace TimeText {

std::string positional(std::int64_t seconds);
// What an entry shows at `now`: while it runs, the whole seconds to its end rounded up, so the
// text reaches 0:00 at the end and stays there past it; otherwise what it holds to go.
std::string forEntry(const SimpleEntry& entry, double now);

} // namespace TimeText
