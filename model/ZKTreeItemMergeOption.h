#pragma once

#include <cstdint>

// Who wins a true conflict of a three-way merge of tree items, and whose order leads when lists
// are merged. Any other value is valid too: value merges treat it as TakeBase, and list merges
// then let no list's order lead.
enum class ZKTreeItemMergeOption : std::int32_t {
    KeepLocal = 0,   // the local value; local order first, then the version's
    TakeVersion = 1, // the version's value; its order first, then the local one
    TakeBase = 2,    // the base value; base order first, then the version's
};
