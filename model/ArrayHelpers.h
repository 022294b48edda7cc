#pragma once

#include "Random.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// Ordered-array operations. An array that must not own its elements is a plain vector of
// non-owning pointers; whoever adds an element removes it before the element goes away.

// Moves the element at `from` so that it lands just before the element that was at `to` (a
// position in the array before the move; `to` past the end means "last"). False, with nothing
// changed, when `from` is out of range.
template <class T> bool moveObjectFromIndexToIndex(std::vector<T>& array, std::size_t from, std::size_t to) {
    to = std::min(to, array.size());
    if (to == from) return true;
    if (from >= array.size()) return false;
    T element = std::move(array[from]);
    array.erase(array.begin() + std::ptrdiff_t(from));
    if (from < to) --to;
    array.insert(array.begin() + std::ptrdiff_t(std::min(to, array.size())), std::move(element));
    return true;
}

// A random permutation in place (Fisher-Yates).
template <class T> void shuffle(std::vector<T>& array) {
    for (std::size_t i = 0; i + 1 < array.size(); ++i)
        std::swap(array[i], array[i + std::size_t(randomBelow(array.size() - i))]);
}

// A random element; none for an empty array.
template <class T> std::optional<T> randomObject(const std::vector<T>& array) {
    if (array.empty()) return std::nullopt;
    return array[std::size_t(randomBelow(array.size()))];
}
