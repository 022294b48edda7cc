#pragma once

#include "model/ZKTreeItem.h"

#include <memory>
#include <string>

// An item with one key of any kind and one held item of its own class, for the merge tests.
class MergeItem : public ZKTreeItem {
  public:
    explicit MergeItem(Creation c) : ZKTreeItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    const Value& value() const { return value_; }
    void setValue(Value value) { storeProperty("value", value_, std::move(value)); }
    const std::shared_ptr<MergeItem>& held() const { return held_; }
    void setHeld(std::shared_ptr<MergeItem> held) { storeHeldItem("held", held_, std::move(held)); }

  private:
    Value value_;
    std::shared_ptr<MergeItem> held_;
};

// A subclass: the same keys, another class.
class OtherMergeItem : public MergeItem {
  public:
    explicit OtherMergeItem(Creation c) : MergeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
};

// A MergeItem with that id and value.
std::shared_ptr<MergeItem> mergeItem(const std::string& id, Value value = {});
