/*
 * Reads XML by plain text search, without building a tree or checking that the document is well
 * formed. elements() cuts out raw contents as views into the caller's text, so that text must
 * outlive them. firstText() takes the first of these and passes it to decode(), which returns a
 * string of its own.
 */
#include "XmlText.h"

#include <cstdlib>

namespace XmlText {

namespace {

// Writes one code point as one to four UTF-8 bytes, the lead byte first and six bits in each byte
// after it. For 0xE9 the lead is 0xC0 | 3 and the next 0x80 | 0x29, giving C3 A9.
void appendUtf8(std::string& text, unsigned long code) {
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

} // namespace

std::vector<std::string_view> elements(std::string_view xml, std::string_view name) {
    std::vector<std::string_view> found;
    std::string open = "<" + std::string(name);
    std::string close = "</" + std::string(name) + ">";
    for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        std::size_t afterName = at + open.size();
        if (afterName >= xml.size() ||
            (xml[afterName] != '>' && xml[afterName] != ' ' && xml[afterName] != '/'))
            continue; // a longer name with this prefix
        std::size_t tagEnd = xml.find('>', afterName);
        if (tagEnd == std::string_view::npos) break;
        // An element closed in its own tag has no end tag to look for; searching for one would run
        // on into a later element. It counts as an empty entry.
        if (xml[tagEnd - 1] == '/') {
            found.emplace_back();
            continue;
        }
        std::size_t end = xml.find(close, tagEnd + 1);
        if (end == std::string_view::npos) break;
        found.push_back(xml.substr(tagEnd + 1, end - tagEnd - 1));
        // The search goes on from the end tag, so nothing inside the contents just taken is
        // matched again.
        at = end;
    }
    return found;
}

std::optional<std::string> firstText(std::string_view xml, std::string_view name) {
    auto found = elements(xml, name);
    // An element that is present but empty gives an empty string, which callers can tell from a
    // missing one.
    if (found.empty()) return std::nullopt;
    return decode(found.front());
}

std::string decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An ampersand with no semicolon anywhere after it is ordinary text and is copied as it
        // stands.
        std::size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            decoded += text[i];
            continue;
        }
        std::string entity(text.substr(i + 1, end - i - 1));
        if (entity == "amp")
            decoded += '&';
        else if (entity == "lt")
            decoded += '<';
        else if (entity == "gt")
            decoded += '>';
        else if (entity == "quot")
            decoded += '"';
        else if (entity == "apos")
            decoded += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // The digits start after "#" or "#x": "&#65;" is read in base 10 and "&#x41;" in base
            // 16, and both give "A".
            bool isHex = entity[1] == 'x' || entity[1] == 'X';
            appendUtf8(decoded, std::strtoul(entity.c_str() + (isHex ? 2 : 1), nullptr, isHex ? 16 : 10));
        } else {
            decoded.append(text.substr(i, end - i + 1)); // unknown: keep as it is
        }
        // Moves to the semicolon, and the loop's ++i then steps past it. Decoded characters are
        // not read again, so "&amp;lt;" becomes "&lt;" and not "<".
        i = end;
    }
    return decoded;
}

} // namespace XmlText
