#pragma once

#include "model/ZKTreeItemArray.h"
#include "platform/foundation/Value.h"

#include <string>

// One property change collected while a batch runs (ZKTreeItem::beginMultipleChanges).
struct ZKTreeItemPropertyChangesObject {
    ZKTreeItemPtr item; // the item whose key changed
    Value propertyValueOld;
    Value propertyValueNew;
    std::string key;
};
