#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Identity and nil-safe comparison helpers used throughout the model. Nil texts are empty
// optionals where the difference matters, plain empty views where it does not.

// A new random UUID: 36 upper-case hexadecimal characters in groups 8-4-4-4-12.
std::string generateUuid();
// The UUID of version 4 that 16 random bytes make, written as generateUuid writes it.
std::string uuidWithBytes(std::array<std::uint8_t, 16> bytes);
// Text that is not UTF-8 is compared by its bytes in the three comparisons below.
// Nil and empty count as equal; otherwise equal exactly, or ignoring case (full Unicode folding).
bool stringsEqual(std::string_view a, std::string_view b, bool caseSensitive);
// Whether the text contains the part, ignoring case (full Unicode folding) and comparing in one
// normal form, so canonically equivalent texts match ("é" as one character or as "e" and an
// accent). Every text contains the empty part.
bool stringContainsIgnoringCase(std::string_view text, std::string_view part);
// Where the part first occurs in the text under that same comparison: the whole text, its start,
// right after a space, elsewhere inside, or not at all. The empty part occurs at the start.
enum class TextOccurrence { None, Whole, Start, AfterSpace, Inside };
TextOccurrence stringOccurrenceIgnoringCase(std::string_view text, std::string_view part);
// Equal once both are in one normal form (canonically equivalent); case and blanks count.
bool stringsCanonicallyEqual(std::string_view a, std::string_view b);
std::string safeString(const std::optional<std::string>& text);
// The text with every malformed UTF-8 sequence replaced by U+FFFD, for text read from outside
// that must be storable.
std::string validUtf8(std::string_view text);
// The text with each carriage return, alone or before a line feed, as one line feed: the line
// break iCalendar text can carry.
std::string withLineFeeds(std::string_view text);
// Nil equals only nil; otherwise equal when less than 0.01 s apart.
bool datesEqual(std::optional<double> a, std::optional<double> b);
bool doublesEqual(double a, double b, double tolerance);
std::optional<std::string> normalizePath(const std::optional<std::string>& path);
bool pathsEqual(const std::optional<std::string>& a, const std::optional<std::string>& b);
// Every character of !@#$%^/\?*|"<>& becomes "_".
std::string safeFileName(const std::optional<std::string>& text);

class KTUtils {
  public:
    // Computed once per process from the bundle identifier.
    static bool isPomodoroApp();
};
