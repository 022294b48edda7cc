/*
 * Defines the item classes of the merge tests with their keys, and a helper that makes an item
 * with an id and value.
 */
#include "tests/model/merge/MergeItems.h"

const ZKTreeItemClass& MergeItem::treeItemClass() {
    // The static is initialised on the first call only, after the parent class passed to the
    // builder.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<MergeItem>("MergeItem", ZKTreeItem::treeItemClass())
            .key("value", &MergeItem::value, &MergeItem::setValue)
            .key("held", &MergeItem::held, &MergeItem::setHeld)
            .define();
    return c;
}

const ZKTreeItemClass& OtherMergeItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<OtherMergeItem>("OtherMergeItem", MergeItem::treeItemClass()).define();
    return c;
}

std::shared_ptr<MergeItem> mergeItem(const std::string& id, Value value) {
    auto item = ZKTreeItem::create<MergeItem>();
    item->setID(id);
    item->setValue(std::move(value));
    return item;
}
