/*
 * Converts index paths to and from text and derives new paths from existing ones. Each derivation
 * changes a copy and leaves its source as it was, so paths can be shared freely. The empty path
 * does not survive a round trip: it is written as "", which is read back as [0].
 */
#include "util/IndexPath.h"

#include <algorithm>
#include <cstdlib>

// Every separator ends one part, even an empty one: "1.2" gives [1, 2], "1..2" gives [1, 0, 2] and
// "1." gives [1, 0].
IndexPath IndexPath::indexPathWithString(std::string_view text) {
    IndexPath path;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('.', start);
        std::string part(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // Like a text's integer value: leading blanks and a sign allowed, anything else reads as 0.
        path.indexes_.push_back(std::size_t(std::strtoll(part.c_str(), nullptr, 10)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return path;
}

IndexPath IndexPath::indexPathByAddingIndex(std::size_t index) const {
    IndexPath path = *this;
    path.indexes_.push_back(index);
    return path;
}

IndexPath IndexPath::indexPathByRemovingFirstIndex() const {
    if (indexes_.empty()) return *this;
    return IndexPath(std::vector<std::size_t>(indexes_.begin() + 1, indexes_.end()));
}

IndexPath IndexPath::indexPathByRemovingLastIndex() const {
    if (indexes_.empty()) return *this;
    return IndexPath(std::vector<std::size_t>(indexes_.begin(), indexes_.end() - 1));
}

std::optional<IndexPath> IndexPath::indexPathByIncrementingLastIndex() const {
    if (indexes_.empty()) return std::nullopt;
    IndexPath path = *this;
    ++path.indexes_.back();
    return path;
}

// The indexes are unsigned, so decrementing a last index of 0 would wrap to the largest value; it
// gives none instead.
std::optional<IndexPath> IndexPath::indexPathByDecrementingLastIndex() const {
    if (indexes_.empty() || indexes_.back() == 0) return std::nullopt;
    IndexPath path = *this;
    --path.indexes_.back();
    return path;
}

std::optional<std::string>
IndexPath::stringByJoiningIndexPathWithSeparator(std::string_view separator) const {
    if (separator.empty()) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < indexes_.size(); ++i) {
        if (i > 0) text += separator;
        text += std::to_string(indexes_[i]);
    }
    return text;
}

// The length test must come before std::equal, which reads as many indexes from this path as the
// other one has. [1, 2, 3] is a child of [1] and of [1, 2], but not of itself.
bool IndexPath::isChildOfPath(const IndexPath& path) const {
    return !path.empty() && path.length() < length() &&
           std::equal(path.indexes_.begin(), path.indexes_.end(), indexes_.begin());
}
