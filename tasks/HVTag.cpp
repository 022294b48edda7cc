/*
 * Registers the tag class on top of the titled item, adding one persisted key for the last use,
 * which setModificationTimeStamp stores under the same name.
 */
#include "tasks/HVTag.h"

const ZKTreeItemClass& HVTag::treeItemClass() {
    using T = HVTag;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("HVTag", ZKTreeItemWithTitle::treeItemClass())
            .key("modificationTimeStamp", &T::modificationTimeStamp, &T::setModificationTimeStamp)
            .define();
    return c;
}

void HVTag::setModificationTimeStamp(double timeStamp) {
    storeProperty("modificationTimeStamp", modificationTimeStamp_, timeStamp);
}
