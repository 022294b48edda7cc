#pragma once

// Internals shared by the property-list reader and writer files.

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace PropertyList::detail {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
inline constexpr double kSecondsFrom1970To2001 = 978307200;

// Deeper nesting is refused on read and write; it only comes from hostile or broken input.
inline constexpr int kMaxDepth = 512;

// Thrown inside the codecs and turned into a ZKError at their entry points.
struct Failure {
    long code;
    std::string message;
};
[[noreturn]] void fail(std::string message);
// Why bytes that would build more than their Budget allows are malformed.
inline constexpr const char* kBeyondBudget = "the contents expand beyond any plausible size";

// `spare` becomes what is left of the bytes' budget.
Value parseXml(std::string_view bytes, Budget& spare);

// UTF-8 -> UTF-16; false for bad UTF-8.
bool utf8ToUtf16(std::string_view text, std::u16string& out);
// Appends the text of `units` big-endian UTF-16 code units. A lone surrogate (writers that cut a
// pair in half leave one) becomes U+FFFD; answers how many did.
std::size_t appendUtf16BigEndianAsUtf8(const std::uint8_t* bytes, std::size_t units, std::string& out);
bool isValidUtf8(std::string_view text);
// Appends one code point; false for surrogates and values above U+10FFFF.
bool appendCodePoint(char32_t codePoint, std::string& out);

} // namespace PropertyList::detail
