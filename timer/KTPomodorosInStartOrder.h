#pragma once

#include "model/ZKTreeItemArray.h"
#include "timer/KTPomodorosContainer.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

// The container's records in start order (orderTimeStamp; equal starts keep the children's order),
// each as `take` makes it from a child: a pointer to the record, shared or not, null for a child
// that is no record. `take` sees every child in the one walk over them, so a caller reads there
// whatever else it needs of each record: a second walk would miss the cache on each again.
template <class Take> auto pomodorosInStartOrder(const KTPomodorosContainer& container, Take take) {
    std::vector<std::invoke_result_t<Take&, const ZKTreeItemPtr&>> records;
    records.reserve(container.totalChildsCount());
    // The children mostly come in start order already: the order is checked as they are taken.
    bool sorted = true;
    double previous = -std::numeric_limits<double>::infinity();
    for (const ZKTreeItemPtr& child : container.fastEnumerator())
        if (auto record = take(child)) {
            const double start = record->orderTimeStamp();
            sorted = sorted && !(start < previous);
            previous = start;
            records.push_back(std::move(record));
        }
    if (!sorted)
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return a->orderTimeStamp() < b->orderTimeStamp();
        });
    return records;
}
