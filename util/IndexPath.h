#pragma once

#include "util/ZKNotFound.h"

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An immutable path of child positions through an item tree. Paths order index by index, a
// path before every longer path it begins. The text form joins the indexes with ".".
class IndexPath {
  public:
    IndexPath() = default;
    IndexPath(std::initializer_list<std::size_t> indexes) : indexes_(indexes) {}
    explicit IndexPath(std::vector<std::size_t> indexes) : indexes_(std::move(indexes)) {}

    // Each "."-separated part read as a decimal integer (0 when it is not one); "" gives [0].
    static IndexPath indexPathWithString(std::string_view text);

    std::size_t length() const { return indexes_.size(); }
    bool empty() const { return indexes_.empty(); }
    const std::vector<std::size_t>& indexes() const { return indexes_; }
    // ZKNotFound for the empty path.
    std::size_t firstIndex() const { return indexes_.empty() ? ZKNotFound : indexes_.front(); }
    std::size_t lastIndex() const { return indexes_.empty() ? ZKNotFound : indexes_.back(); }

    IndexPath indexPathByAddingIndex(std::size_t index) const;
    IndexPath indexPathByRemovingFirstIndex() const;
    IndexPath indexPathByRemovingLastIndex() const;
    // None for the empty path, and, when decrementing, for a last index of 0.
    std::optional<IndexPath> indexPathByIncrementingLastIndex() const;
    std::optional<IndexPath> indexPathByDecrementingLastIndex() const;

    // None for an empty separator; "" for the empty path.
    std::optional<std::string> stringByJoiningIndexPathWithSeparator(std::string_view separator) const;
    std::string stringValue() const { return *stringByJoiningIndexPathWithSeparator("."); }

    // Whether `path` is non-empty, shorter, and begins this path (a descendant at any depth).
    bool isChildOfPath(const IndexPath& path) const;

    auto operator<=>(const IndexPath&) const = default;

  private:
    std::vector<std::size_t> indexes_;
};
