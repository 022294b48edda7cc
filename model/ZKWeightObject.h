#pragma once

#include "model/ZKArrayMerge.h"

#include <algorithm>
#include <compare>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// An element with a weight: its relative position (index + 1) / (count + 1) in its list. Merging
// wrapped lists and sorting the result by weight keeps each element near its old relative place.
template <class T> struct ZKWeightObject {
    double weight = 0;
    T object;

    // Never the same order: an equal weight counts as smaller.
    std::strong_ordering compare(const ZKWeightObject& other) const {
        return weight > other.weight ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    std::string description() const {
        std::ostringstream text;
        text << "object = " << object;
        char weightText[64];
        std::snprintf(weightText, sizeof weightText, ", weight = %lf", weight);
        return text.str() + weightText;
    }

    static std::vector<ZKWeightObject> weightObjectsArrayWithArray(const std::vector<T>& objects) {
        std::vector<ZKWeightObject> wrapped;
        wrapped.reserve(objects.size());
        const double slots = double(objects.size() + 1);
        for (std::size_t i = 0; i < objects.size(); ++i)
            wrapped.push_back({double(i + 1) / slots, objects[i]});
        return wrapped;
    }
    static std::vector<T> objectsArrayWithWeightObjectsArray(const std::vector<ZKWeightObject>& wrapped) {
        std::vector<T> objects;
        objects.reserve(wrapped.size());
        for (const auto& w : wrapped)
            objects.push_back(w.object);
        return objects;
    }
};

// The list merge (local order leading) of the three lists wrapped in weights, then ordered by
// ascending weight (elements of equal weight keep their merged order) and unwrapped.
template <class T, class KeyOf = std::identity>
std::vector<T> mergeWithReorderSaveBaseUpdated(const std::vector<T>& current, const std::vector<T>& base,
                                               const std::vector<T>& updated, KeyOf keyOf = {}) {
    using Weighted = ZKWeightObject<T>;
    auto merged = mergeWithBaseUpdated(
        Weighted::weightObjectsArrayWithArray(current), Weighted::weightObjectsArrayWithArray(base),
        Weighted::weightObjectsArrayWithArray(updated),
        [&keyOf](const Weighted& w) -> decltype(auto) { return std::invoke(keyOf, w.object); });
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Weighted& a, const Weighted& b) { return a.weight < b.weight; });
    return Weighted::objectsArrayWithWeightObjectsArray(merged);
}
