#pragma once

#include "util/Random.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <optional>
#include <unordered_set>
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

// A new empty array of that capacity that neither owns nor keeps alive its elements; elements are
// compared by address.
template <class T> std::vector<T*> mutableArrayUsingWeakReferences(std::size_t capacity = 0) {
    std::vector<T*> array;
    array.reserve(capacity);
    return array;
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

// Whether some element equals a later one; false for an empty array. Needs std::hash<T>.
template <class T> bool hasDuplicates(const std::vector<T>& array) {
    std::unordered_set<T> seen;
    for (const T& element : array)
        if (!seen.insert(element).second) return true;
    return false;
}

// False as soon as an element compares to its successor with `order`, or the two cannot be
// ordered (NaN); true for at most one element.
template <class T> bool isSortedWithComparision(const std::vector<T>& array, std::partial_ordering order) {
    for (std::size_t i = 1; i < array.size(); ++i) {
        const std::partial_ordering result = array[i - 1] <=> array[i];
        if (result == std::partial_ordering::unordered || result == order) return false;
    }
    return true;
}

// Non-decreasing.
template <class T> bool isSorted(const std::vector<T>& array) {
    return isSortedWithComparision(array, std::partial_ordering::greater);
}

// Non-increasing.
template <class T> bool isSortedBackward(const std::vector<T>& array) {
    return isSortedWithComparision(array, std::partial_ordering::less);
}
