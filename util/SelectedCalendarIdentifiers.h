#pragma once

#include <string>
#include <string_view>
#include <vector>

// The selected-calendars string: the ids under which the chosen calendar was found, joined by
// "|||", then "&&&" and the calendar's title. Kept in the second settings object, read and
// written by the calendar mirror.

// The string splits at its first "&&&": ids never hold one (stores encode it), a calendar's title
// may. The ids before it; none without it. A first part without "|||" is one id (possibly empty).
std::vector<std::string> idsArrayFromSelectedCalendarIdentifiers(std::string_view selection);
// The title after it, else empty.
std::string titleFromSelectedCalendarIdentifiers(std::string_view selection);
// The string of at most the last 50 ids and the title.
std::string calendarIdentifiersStringWithIDSArray(const std::vector<std::string>& ids,
                                                  std::string_view title);
