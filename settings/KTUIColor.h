#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>

// A named colour; its id is the name.
class KTUIColor : public ZKTreeItem {
  public:
    explicit KTUIColor(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // The colour as 0xRRGGBB.
    std::int64_t colorHex() const { return colorHex_; }
    void setColorHex(std::int64_t rgb);

  private:
    std::int64_t colorHex_ = 0;
};
