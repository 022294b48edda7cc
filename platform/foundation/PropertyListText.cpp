/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Bad UTF-8 is refused, while
 * broken UTF-16 is repaired and counted. Validation and conversion to UTF-16 share decodeUtf8, so
 * they accept exactly the same text.
 */
#include "platform/foundation/PropertyList_p.h"

namespace PropertyList::detail {

namespace {

// Decodes the code point at text[i] and moves i past it; false for anything that is not the
// shortest UTF-8 form of a scalar value.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& codePoint) {
    auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    std::uint8_t first = byte(i);
    if (first < 0x80) {
        codePoint = first;
        ++i;
        return true;
    }
    int extra;
    // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80, and
    // are refused as an overlong form.
    char32_t minimum;
    if ((first & 0xE0) == 0xC0)
        extra = 1, minimum = 0x80, codePoint = first & 0x1F;
    else if ((first & 0xF0) == 0xE0)
        extra = 2, minimum = 0x800, codePoint = first & 0x0F;
    else if ((first & 0xF8) == 0xF0)
        extra = 3, minimum = 0x10000, codePoint = first & 0x07;
    else
        return false;
    // What remains includes the lead byte, so it must exceed `extra`: E2 82 at the end of the text
    // leaves 2 with `extra` 2, and fails before reading past the end.
    if (text.size() - i <= std::size_t(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
        std::uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    i += extra + 1;
    return true;
}

} // namespace

bool utf8ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    // One unit per byte is enough: even a four-byte sequence yields only two units.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        // On failure `out` keeps what was converted so far.
        if (!decodeUtf8(text, i, c)) return false;
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
    }
    return true;
}

std::size_t appendUtf16BigEndianAsUtf8(const std::uint8_t* bytes, std::size_t units, std::string& out) {
    out.reserve(out.size() + units * 3);
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = char32_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        // The bound on `i` keeps a high surrogate in the last unit from reading past the input.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            char32_t low = char32_t(bytes[2 * i + 2] << 8 | bytes[2 * i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A joined pair is at least 0x10000 by now, so only a surrogate without its partner lands
        // here.
        if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
            ++replaced;
        }
        appendCodePoint(c, out);
    }
    return replaced;
}

bool isValidUtf8(std::string_view text) {
    char32_t c;
    for (std::size_t i = 0; i < text.size();)
        if (!decodeUtf8(text, i, c)) return false;
    return true;
}

bool appendCodePoint(char32_t c, std::string& out) {
    // Refused before anything is appended, so `out` stays unchanged.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+FFFD, for example, becomes EF BF BD.
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    return true;
}

} // namespace PropertyList::detail
