#pragma once

#include "model/ZKTreeItem.h"

#include <string>

// What the id index at the top of `root` gets wrong: each item of the tree (children deeply) it
// does not find under its id, and entries beyond the tree's ids; "" when it is exact, and when the
// tree has no index or one built over a repeated id (which lists one item of the two). The index
// is given back afterwards.
std::string treeIdIndexFaults(ZKTreeItem& root);
