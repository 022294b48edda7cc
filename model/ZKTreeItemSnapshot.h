#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZKTreeItemClass;

// What an item stores, frozen: its class, id, stored values and the frozen forms of its held
// items and children. A node never changes, so a writer on another thread may encode it while
// the live tree goes on changing; a live item keeps its node until its stored state changes, so
// successive snapshots share every node whose subtree did not change (ZKTreeItem::snapshot).
struct ZKTreeItemSnapshot {
    using Ptr = std::shared_ptr<const ZKTreeItemSnapshot>;

    const ZKTreeItemClass* itemClass = nullptr;
    std::string id;
    // The present plain values, packed by entry of the stored dictionary (name order): a node is
    // kept per live item, so it holds a record in a few hundred bytes. Data, arrays and
    // dictionaries stay Values in `otherValues`.
    std::string values;
    std::vector<Value> otherValues;
    // The held items by entry position.
    std::vector<std::pair<std::size_t, Ptr>> held;
    std::vector<Ptr> children;
};
