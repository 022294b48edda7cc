/*
 * Offers folder paths, text clean-up, escaping, format checks and comparisons as free functions
 * that share no state. Checks on ASCII rules work byte by byte, which is enough because bytes of
 * multi-byte UTF-8 characters never match an ASCII character. Functions that depend on whole
 * characters walk the text through Utf8 instead, and the regular-expression search converts it to
 * ICU's UTF-16 strings first.
 */
#include "util/StringHelpers.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKFunctions.h"
#include "util/Utf8.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <vector>

namespace {

// A regular-expression search stops after about a second of matching steps, or when its
// backtracking needs more than this much memory: no text or expression can hang the caller.
constexpr int32_t kRegexTimeLimit = 1000;
constexpr int32_t kRegexStackLimit = 16 * 1024 * 1024;

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiAlphanumeric(char c) {
    return isAsciiDigit(c) || isAsciiLetter(c);
}

// Tab, line feed, form feed, carriage return and the Unicode space, line and paragraph
// separators (category Z).
bool isWhitespace(char32_t c) {
    return c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r' || c == U' ' || c == U'\u00A0' ||
           c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u2028' || c == U'\u2029' ||
           c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
}

// Escapes every byte that is not a letter, a digit or one of `kept` as "%XX".
std::string percentEscape(std::string_view text, std::string_view kept) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isAsciiAlphanumeric(c) || kept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // Where char is signed, bytes from 0x80 up are negative; the cast keeps the shifted
            // value between 0 and 15, a valid index into `hex`. Byte 0xC3 becomes "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// Whether every character of `text` satisfies `accepts`.
template <class Accepts> bool allOf(std::string_view text, Accepts accepts) {
    for (char c : text)
        if (!accepts(c)) return false;
    return true;
}

// Counts characters, not bytes: "é" encoded in two bytes counts once, and each malformed byte
// counts as one.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    Utf8::forEachCharacter(text, [&](const Utf8::Character&) { ++count; });
    return count;
}

} // namespace

namespace StringHelpers {

std::string documentsDirectoryPath() {
    return Paths::documents();
}

std::string tempDirectoryPath() {
    return Paths::caches();
}

std::optional<std::string> documentPathToFileAtBundle(std::string_view name) {
    return Bundle::main().pathForResource(std::string(name));
}

std::string stringByDeletingSpacesFromStartAndFromEnd(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // For "  ab " the first kept index is 2 and the last is 3, so two characters are copied. The
    // early return above guarantees that both searches find something.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string removeAllNonNumericCharacter(std::string_view text) {
    std::string out;
    for (char c : text)
        if (isAsciiDigit(c)) out += c;
    return out;
}

std::string removeAllWhitespace(std::string_view text) {
    std::string out;
    // Some separators take several bytes in UTF-8, so the text is decoded first. Kept characters
    // are copied as their original bytes, which leaves malformed input unchanged.
    Utf8::forEachCharacter(text, [&](const Utf8::Character& character) {
        if (!isWhitespace(character.codePoint)) out += character.bytes;
    });
    return out;
}

bool isValidEmail(std::string_view text, std::size_t longestTopLevel) {
    // Neither side may hold "@", so the address splits at its only "@"; the last label after the
    // domain's last dot is the two to `longestTopLevel` letters.
    const auto at = text.find('@');
    // An index of 0 means an empty local part. It is refused here because allOf accepts empty
    // text.
    if (at == 0 || at == std::string_view::npos) return false;
    const std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
    const auto dot = domain.rfind('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    const std::string_view host = domain.substr(0, dot), topLevel = domain.substr(dot + 1);
    return allOf(local,
                 [](char c) {
                     return isAsciiAlphanumeric(c) ||
                            std::string_view("._%+-").find(c) != std::string_view::npos;
                 }) &&
           allOf(host, [](char c) { return isAsciiAlphanumeric(c) || c == '.' || c == '-'; }) &&
           topLevel.size() >= 2 && topLevel.size() <= longestTopLevel && allOf(topLevel, isAsciiLetter);
}

bool doesStringContainSpecialCharacters(std::string_view text) {
    return text.find_first_of("\"%()\\/") != std::string_view::npos;
}

bool isValid(const std::optional<std::string>& text) {
    return text && *text != "(null)" && *text != "<null>";
}

std::string urlencode(std::string_view text) {
    // "%" is not among the kept characters, so text that is already escaped is escaped again:
    // "%20" becomes "%2520".
    return percentEscape(text, "-._~!$&'()*+,/:;=?@#");
}

std::string escapingStringWithString(std::string_view text) {
    // URL punctuation is escaped too, so the result can serve as a single query value: "a&b"
    // becomes "a%26b".
    return percentEscape(text, "-._~");
}

std::string safeFileName(std::string_view text) {
    std::string out(text);
    // Each replacement swaps one ASCII byte for another, so the length stays the same and
    // multi-byte characters are not cut.
    for (char& c : out)
        if (std::string_view("/\\?%*|\"<>").find(c) != std::string_view::npos) c = '_';
    return out;
}

bool isFileNameSafe(std::string_view text) {
    // A name passes exactly when the replacement changes nothing, so both functions share one list
    // of characters. The empty name passes.
    return safeFileName(text) == text;
}

bool containJapaneseOrChinese(std::string_view text) {
    bool found = false;
    Utf8::forEachCharacter(text, [&](const Utf8::Character& character) {
        const char32_t c = character.codePoint;
        // The walk cannot stop early, so `found` is tested first to keep a hit once it is made.
        found = found || (c >= U'\u4E00' && c <= U'\u9FBE') || (c >= U'\u3040' && c <= U'\u309E') ||
                (c >= U'\u30A0' && c <= U'\u30FE') ||
                std::u32string_view(U"ゃゅょャュョ").find(c) != std::u32string_view::npos;
    });
    return found;
}

bool validateFloatValueFormat(std::string_view text) {
    const auto dot = text.find('.');
    // Without a dot, the npos length takes the whole text. "1.2." splits into "1" and "2.", and
    // the second dot then fails the digit check.
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    return allOf(whole, isAsciiDigit) && fraction.size() <= 2 && allOf(fraction, isAsciiDigit);
}

bool isAllDigits(std::string_view text) {
    return allOf(text, [](char c) { return isAsciiDigit(c) || c == '.'; });
}

bool stringContainSubstring(std::string_view text, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(pattern), UREGEX_CASE_INSENSITIVE, status);
    if (U_FAILURE(status)) return false; // not a valid expression
    // The matcher refers to this string without copying it, so it must stay alive and unchanged
    // until the search is over.
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    matcher.reset(input);
    matcher.setTimeLimit(kRegexTimeLimit, status);
    matcher.setStackLimit(kRegexStackLimit, status);
    // A search past its limits finds nothing.
    const bool found = matcher.find(status);
    return found && U_SUCCESS(status);
}

std::string stringByDeletingFirstPathComponent(std::string_view path) {
    const std::string normalized = *normalizePath(std::string(path));
    std::vector<std::string_view> components;
    // The components are views into `normalized`, so that string has to live until the result is
    // joined.
    std::string_view rest = normalized;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        // Skips the empty piece before a leading slash, so index 0 is the first real component.
        if (!component.empty()) components.push_back(component);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    std::string out;
    // Starting at 1 drops the first component: "/a/b/c" splits into a, b, c and joins to "b/c".
    // With one component or none the loop does not run.
    for (std::size_t i = 1; i < components.size(); ++i) {
        if (i > 1) out += '/';
        out += components[i];
    }
    return out;
}

std::size_t differenceCharsCountForString(std::string_view text, std::string_view other) {
    const std::size_t length = characterCount(text), otherLength = characterCount(other);
    // "abc" against "ab" gives 3, not 1: texts of unequal length are not compared position by
    // position.
    if (length != otherLength) return std::max(length, otherLength);
    std::size_t differences = 0, position = 0, otherPosition = 0;
    // Equal character counts make both walks end together, so testing one position is enough. Each
    // side advances by its own byte length, since characters at the same place may differ in size:
    // "añc" against "abc" gives 1.
    while (position < text.size()) {
        const Utf8::Character a = Utf8::characterAt(text, position),
                              b = Utf8::characterAt(other, otherPosition);
        differences += a.bytes != b.bytes;
        position += a.bytes.size();
        otherPosition += b.bytes.size();
    }
    return differences;
}

} // namespace StringHelpers
