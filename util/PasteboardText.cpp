/*
 * Splits text into lines by trying line feeds and carriage returns separately and keeping the
 * better split.
 */
#include "util/PasteboardText.h"

namespace {

// Gives one part more than there are separators, so an empty text yields one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::optional<std::vector<std::string>>
stringsArrayFromPasteboardText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // A carriage return with its line feed is one line end, not two.
    std::string lines;
    lines.reserve(text->size());
    for (std::size_t i = 0; i < text->size(); ++i)
        if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')) lines += (*text)[i];
    auto byLineFeed = split(lines, '\n');
    auto byReturn = split(lines, '\r');
    // "a\rb" gives one part by line feed and two by return, so the return split is taken.
    // "a\nb\rc" ties at two each and gives "a\nb" and "c".
    return byLineFeed.size() > byReturn.size() ? byLineFeed : byReturn;
}
