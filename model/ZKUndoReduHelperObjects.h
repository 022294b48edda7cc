#pragma once

#include "model/ZKTreeItemArray.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>
#include <vector>

// Records for undoing and redoing tree edits. Each holds what it names strongly.

// A child and where it sat under its parent.
struct ZKUndoReduHelperObject {
    ZKTreeItemPtr child;
    ZKTreeItemPtr parentObject;
    std::size_t index = 0;
};

// A key of an item and the value it had.
struct ZKUndoReduValueChangeHelperObject {
    ZKTreeItemPtr object;
    std::string key;
    Value value;
};

// Several children of one parent and their positions.
struct ZKUndoReduHelperObject_ForMultiple_DeleteAdd {
    ZKTreeItemArray childsArray;
    std::vector<std::size_t> indexesArray;
    ZKTreeItemPtr parentObject;
};
