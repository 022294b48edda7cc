#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Folder paths and small text operations shared by the model, the screens and the account code.
// Each returns a new value; none changes its input.
namespace StringHelpers {

// The user's Documents folder.
std::string documentsDirectoryPath();
// The user's Caches folder.
std::string tempDirectoryPath();
// The path of the main-bundle resource of that name; none when there is no such resource.
std::optional<std::string> documentPathToFileAtBundle(std::string_view name);

// Without leading and trailing U+0020 spaces; tabs and line ends stay.
std::string stringByDeletingSpacesFromStartAndFromEnd(std::string_view text);
// Only the characters 0-9 kept.
std::string removeAllNonNumericCharacter(std::string_view text);
// Without any white space (tab, line feed, form feed, carriage return, Unicode separators).
std::string removeAllWhitespace(std::string_view text);
// Whether the whole text is [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,N}, N = longestTopLevel.
bool isValidEmail(std::string_view text, std::size_t longestTopLevel = 12);
// Whether the text holds any of " % ( ) \ /.
bool doesStringContainSpecialCharacters(std::string_view text);
// False for no text and for the texts "(null)" and "<null>" left by broken stores.
bool isValid(const std::optional<std::string>& text);
// Percent escapes (UTF-8) for characters that may not appear in a URL; the URL's own
// punctuation stays.
std::string urlencode(std::string_view text);
// Percent escapes (UTF-8) for everything but letters, digits and - . _ ~.
std::string escapingStringWithString(std::string_view text);
// Every character of / \ ? % * | " < > replaced by "_".
std::string safeFileName(std::string_view text);
bool isFileNameSafe(std::string_view text);
// Whether the text has a CJK ideograph, hiragana, katakana or a small ya/yu/yo.
bool containJapaneseOrChinese(std::string_view text);
// Whether the text is digits, optionally followed by "." and up to two digits (either part may
// be missing; the empty text passes).
bool validateFloatValueFormat(std::string_view text);
// Whether the text has only digits and "." (the empty text passes).
bool isAllDigits(std::string_view text);
// Whether the case-insensitive (Unicode) regular expression is found in the text; false for an
// invalid expression and for a search that runs past its time or memory limit.
bool stringContainSubstring(std::string_view text, const std::string& pattern);
// The path without its root and first component ("/a/b/c" gives "b/c"); the empty text for
// paths of fewer than two components below the root.
std::string stringByDeletingFirstPathComponent(std::string_view path);
// For texts of equal length, the number of character positions that differ; otherwise the
// length of the longer text.
std::size_t differenceCharsCountForString(std::string_view text, std::string_view other);

} // namespace StringHelpers
