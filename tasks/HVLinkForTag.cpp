/*
 * Registers the link class with its single persisted key; setTagID stores through storeProperty
 * under the same key name, and accepts none as a value.
 */
#include "tasks/HVLinkForTag.h"

const ZKTreeItemClass& HVLinkForTag::treeItemClass() {
    using T = HVLinkForTag;
    static const ZKTreeItemClass& c = ZKTreeItemClass::Builder<T>("HVLinkForTag", ZKTreeItem::treeItemClass())
                                          .key("tagID", &T::tagID, &T::setTagID)
                                          .define();
    return c;
}

void HVLinkForTag::setTagID(std::optional<std::string> id) {
    storeProperty("tagID", tagID_, std::move(id));
}
