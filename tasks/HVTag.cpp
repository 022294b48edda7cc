#include "HVTag.h"

namespace {
[[maybe_unused]] const ZKTreeItemClass& registered = HVTag::treeItemClass();
} // namespace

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
