/*
 * Derives a day-and-month pattern from the locale's short date pattern, supplies two fixed
 * patterns, filters text against a list of characters and tests the language of the texts. The
 * functions share no state and do not call one another.
 */
#include "util/DateFormatHelpers.h"

#include "platform/foundation/Calendar.h"
#include "util/Utf8.h"

#include <algorithm>

namespace {

// The search resumes at the erased position because the following text has moved there. The part
// must not be empty: it would match forever.
void removeAll(std::string& text, std::string_view part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

bool isSeparator(char c) {
    return c == ' ' || c == ',' || c == '/' || c == '.' || c == '-';
}

} // namespace

namespace DateFormatHelpers {

std::string formatDayMonthWithoutYear() {
    std::string pattern = Calendar::current()->stylePattern(DateStyle::Short, DateStyle::None);
    removeAll(pattern, " G");
    removeAll(pattern, "G");
    // Removing the year leaves its separator at one end: "dd.MM.yy" becomes "dd.MM." and is
    // trimmed to "dd.MM", while "yy/M/d" becomes "/M/d" and ends as "M/d".
    removeAll(pattern, "y");
    while (!pattern.empty() && isSeparator(pattern.back()))
        pattern.pop_back();
    const auto start = std::find_if_not(pattern.begin(), pattern.end(), isSeparator);
    pattern.erase(pattern.begin(), start);
    return pattern;
}

std::string weekOfMonth() {
    return "d MMM";
}

std::string monthOfYear() {
    return "MMM yy";
}

std::string deleteUnsupportedCharactersFromStringSupportedCharacters(
    std::string_view text, const std::vector<std::string>& supportedCharacters) {
    std::string out;
    Utf8::forEachCharacter(text, [&](const Utf8::Character& character) {
        if (std::find(supportedCharacters.begin(), supportedCharacters.end(), character.bytes) !=
            supportedCharacters.end())
            out += character.bytes;
    });
    return out;
}

bool ruLang() {
    // The language of texts, as the bundle's strings follow it: not the formats' (LC_TIME).
    const std::string locale = Calendar::messagesLocaleId();
    // Only the part before the first mark counts, so "ru_RU.UTF-8" matches; an id without marks is
    // compared whole.
    return locale.substr(0, locale.find_first_of("_-@.")) == "ru";
}

} // namespace DateFormatHelpers
