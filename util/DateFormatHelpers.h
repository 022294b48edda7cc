#pragma once

#include <string>
#include <string_view>
#include <vector>

// Date formats of the report axis, as ICU patterns for the user's calendar and locale
// (Calendar::current()->format).
namespace DateFormatHelpers {

// The locale's short date pattern without year and era ("M/d/yy" gives "M/d").
std::string formatDayMonthWithoutYear();
std::string weekOfMonth(); // "d MMM"
std::string monthOfYear(); // "MMM yy"

// The text with only the characters listed in `supportedCharacters` (one character each) kept.
std::string
deleteUnsupportedCharactersFromStringSupportedCharacters(std::string_view text,
                                                         const std::vector<std::string>& supportedCharacters);

// Whether the language code of the user's texts (Calendar::messagesLocaleId) contains "ru".
bool ruLang();

} // namespace DateFormatHelpers
