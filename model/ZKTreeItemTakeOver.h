#pragma once

#include "model/ZKTreeItem.h"

namespace ZKTreeItemTakeOver {

// Fills the item from a tree read apart without copying it: the item takes the read root's values
// and then its children themselves, which the read root gives up. Nothing of the item's former
// subtree survives, so this is only for an item whose items no one else holds.
void takeOverTree(ZKTreeItem& item, ZKTreeItem& read);

} // namespace ZKTreeItemTakeOver
