#pragma once

#include "model/ZKTreeItem.h"

// An empty list of colour sets, held by the settings under "uiColorSetsManager".
class KTUIColorSetsManager : public ZKTreeItem {
  public:
    explicit KTUIColorSetsManager(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
};
