/*
 * Registers the colour class with its one key, colorHex, and sends each change through
 * storeProperty under that same key.
 */
#include "settings/KTUIColor.h"

const ZKTreeItemClass& KTUIColor::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTUIColor>("KTUIColor", ZKTreeItem::treeItemClass())
            .key("colorHex", &KTUIColor::colorHex, &KTUIColor::setColorHex)
            .define();
    return c;
}

void KTUIColor::setColorHex(std::int64_t rgb) {
    storeProperty("colorHex", colorHex_, rgb);
}
