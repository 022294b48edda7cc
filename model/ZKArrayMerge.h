#pragma once

#include "model/ZKIdMap.h"
#include "model/ZKTreeItemMergeOption.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Three-way merge of ordered lists (child-id lists, calendar selections). Two elements match when
// their keys (the element itself unless a projection is given) are equal; keys must be hashable.
// The merge runs in time linear in the three lengths.
//
// The result: when only one side changed the list, that side's list. Otherwise the elements that
// neither side removed, plus those either side added (once each); the option's leading list gives
// the order of the elements it holds (KeepLocal: current, TakeVersion: modified, TakeBase: base;
// any other option: none leads), and every other element goes right before its nearest following
// neighbour in the placing list (modified, or current when the modified list leads) that already
// has a place. The placing list's last element goes right after its nearest preceding neighbour
// instead, though never after the placing list's first element. Elements without such a neighbour
// go to the end, in the order: base, then added by current, then added by modified.
//
// Lists are expected to hold each element once; a repeated element is kept as often as the lists
// agree on it, but anchors then refer to its first occurrence.

namespace ZKArrayMerge {

enum class Source : std::uint8_t { Current, Modified, Base };
struct Element {
    Source list;
    std::size_t index;
};

// The merge over lists of dense keys (0 … keyCount − 1), answering where each result element comes from.
std::vector<Element> mergeKeyLists(const std::vector<std::uint32_t>& current,
                                   const std::vector<std::uint32_t>& modified,
                                   const std::vector<std::uint32_t>& base, std::size_t keyCount,
                                   ZKTreeItemMergeOption option);

// Where each number first stands in a list of numbers below `count` (every one of them present).
std::vector<std::size_t> firstPlaces(const std::vector<std::uint32_t>& numbers, std::size_t count);

// The numbers of a list that mostly repeats a list numbered before (`guide`, its `guideNumbers`
// and their `firstInGuide` places): an element the same as the guide's next one takes its number;
// only the others ask `number`, and the walk picks up again behind the guide's element of the
// number answered (numbers the guide lacks leave it where it is).
template <class T, class U, class Same, class Number>
std::vector<std::uint32_t> numbersAlongside(const std::vector<T>& list, const std::vector<U>& guide,
                                            const std::vector<std::uint32_t>& guideNumbers,
                                            const std::vector<std::size_t>& firstInGuide, Same same,
                                            Number number) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(list.size());
    std::size_t next = 0;
    for (const T& element : list) {
        if (next < guide.size() && same(element, guide[next])) {
            numbers.push_back(guideNumbers[next++]);
            continue;
        }
        const std::uint32_t n = number(element);
        if (n < firstInGuide.size()) next = firstInGuide[n] + 1;
        numbers.push_back(n);
    }
    return numbers;
}

} // namespace ZKArrayMerge

// The merge of `current` (the local list), `modified` (the other side's) and `base`.
template <class T, class KeyOf = std::identity>
std::vector<T> mergeCurrentArray(const std::vector<T>& current, const std::vector<T>& modified,
                                 const std::vector<T>& base, ZKTreeItemMergeOption option, KeyOf keyOf = {}) {
    // When a side left the list as the base had it, the other side's list is the result: most
    // lists of a merge (every leaf's empty child list) end here, with nothing indexed.
    auto sameKeys = [&](const std::vector<T>& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const T& x, const T& y) {
            return std::invoke(keyOf, x) == std::invoke(keyOf, y);
        });
    };
    if (sameKeys(base, modified)) return current;
    if (sameKeys(base, current)) return modified;
    if (sameKeys(modified, current)) return current;
    using Key = std::remove_cvref_t<std::invoke_result_t<KeyOf&, const T&>>;
    // Text keys are looked up as views into the lists, which outlive the map, in a flat table.
    constexpr bool textKeys = std::is_same_v<Key, std::string>;
    using MapKey = std::conditional_t<textKeys, std::string_view, Key>;
    std::conditional_t<textKeys, ZKIdMap<std::uint32_t>, std::unordered_map<MapKey, std::uint32_t>> dense;
    dense.reserve(std::max({current.size(), modified.size(), base.size()}));
    // Equal keys share one number, given in the order the lists first show them.
    auto number = [&](const MapKey& key) {
        if constexpr (textKeys)
            return *dense.tryEmplace(key, std::uint32_t(dense.size())).first;
        else
            return dense.try_emplace(key, std::uint32_t(dense.size())).first->second;
    };
    std::vector<std::uint32_t> c;
    c.reserve(current.size());
    for (const T& element : current)
        c.push_back(number(std::invoke(keyOf, element)));
    const std::vector<std::size_t> firstInCurrent = ZKArrayMerge::firstPlaces(c, dense.size());
    auto alongCurrent = [&](const std::vector<T>& list) {
        return ZKArrayMerge::numbersAlongside(
            list, current, c, firstInCurrent,
            [&](const T& x, const T& y) { return std::invoke(keyOf, x) == std::invoke(keyOf, y); },
            [&](const T& element) { return number(std::invoke(keyOf, element)); });
    };
    const auto m = alongCurrent(modified), b = alongCurrent(base);
    const std::vector<ZKArrayMerge::Element> elements = ZKArrayMerge::mergeKeyLists(c, m, b, dense.size(), option);
    std::vector<T> merged;
    merged.reserve(elements.size());
    for (const auto& [list, index] : elements) {
        const std::vector<T>& from = list == ZKArrayMerge::Source::Current    ? current
                                     : list == ZKArrayMerge::Source::Modified ? modified
                                                                              : base;
        merged.push_back(from[index]);
    }
    return merged;
}

// The merge with the receiver's list as current and the local order leading, whatever the caller's option.
template <class T, class KeyOf = std::identity>
std::vector<T> mergeWithBaseUpdated(const std::vector<T>& current, const std::vector<T>& base,
                                    const std::vector<T>& updated, KeyOf keyOf = {}) {
    return mergeCurrentArray(current, updated, base, ZKTreeItemMergeOption::KeepLocal, keyOf);
}
