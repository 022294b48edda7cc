#pragma once

#include "model/ZKTreeItem.h"

namespace ZKTreeItemTakeOver {

// What a tree read apart builds on the thread that read it, before it goes live: its first
// snapshot, so that the stores after it build only what changed, and its id index, which the live
// tree takes over with its items.
void prepare(ZKTreeItem& read);

// Fills the item from a tree read apart without copying it: the item takes the read root's values
// and then its children themselves, which the read root gives up. Nothing of the item's former
// subtree survives, so this is only for an item whose items no one else holds.
void takeOverTree(ZKTreeItem& item, ZKTreeItem& read);

// Fills a live item from a tree read apart, which it gives up, as configureWithItem does: the item
// and its items of the same id and class in both trees (children and held items) stay and are
// configured in place, but one without children of its own takes the read item's children
// themselves rather than copies of them, and one with children takes those of the read item's
// that it lacks the same way, in the read order among its own.
void takeOverMatching(ZKTreeItem& item, ZKTreeItem& read);

} // namespace ZKTreeItemTakeOver
