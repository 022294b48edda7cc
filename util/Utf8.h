#pragma once

#include <cstddef>
#include <string_view>

// Walking UTF-8 text by characters. A malformed byte counts as one character U+FFFD, so any
// byte string can be walked.
namespace Utf8 {

struct Character {
    char32_t codePoint;
    std::string_view bytes; // the character's bytes in the text
};

// The character that starts at byte `position` (< text.size()).
Character characterAt(std::string_view text, std::size_t position);

// Calls `visit(Character)` for each character of the text in order.
template <class Visit> void forEachCharacter(std::string_view text, Visit&& visit) {
    for (std::size_t position = 0; position < text.size();) {
        const Character character = characterAt(text, position);
        visit(character);
        position += character.bytes.size();
    }
}

} // namespace Utf8
