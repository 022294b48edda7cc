#pragma once

#include <memory>
#include <vector>

class ZKTreeItem;

// Items are always owned through shared pointers (see ZKTreeItem::create).
using ZKTreeItemPtr = std::shared_ptr<ZKTreeItem>;
using ZKTreeItemArray = std::vector<ZKTreeItemPtr>;
