#pragma once

#include <cstdint>

// The decision between two diverging chains of records, or between two timers, in the merge of
// interval containers. Not a ZKTreeItemMergeOption: the same numbers mean other things there.
enum class KTBranchMergeOption : std::int32_t {
    Undecided = 0,   // two timers: no decision (they run different chains)
    KeepLocal = 1,   // the version's chain is detached; the version's timer takes the local values
    TakeVersion = 2, // the local chain is detached; the local timer takes the version's values
};
