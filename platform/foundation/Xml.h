#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// XML read into a small tree through expat. Entity declarations are refused, so nothing is ever
// expanded or fetched from outside, and so are references to entities nobody declared.
namespace Xml {

struct Element {
    std::string name;
    std::string text; // the character data directly inside, CDATA included, comments left out
    std::vector<Element> children;

    // The first child of that name; nullptr when there is none.
    const Element* child(std::string_view childName) const;
};

struct ParseResult {
    std::optional<Element> root; // none when the document was refused
    std::string error;           // why it was refused
    std::size_t bytes = 0;       // what the tree takes: room for its elements, their names and texts
    bool tooLarge = false;       // refused for taking more than it may
};

// Elements nested deeper than `maxDepth` (the root being depth 1) refuse the document, and so does a
// tree that would take more than `maxBytes`: a few bytes of markup make an element of many.
ParseResult parse(std::string_view bytes, int maxDepth, std::size_t maxBytes = SIZE_MAX);

} // namespace Xml
