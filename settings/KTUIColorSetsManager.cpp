/*
 * Describes a class with no keys of its own, just a default id and the always-group setting.
 */
#include "settings/KTUIColorSetsManager.h"

const ZKTreeItemClass& KTUIColorSetsManager::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTUIColorSetsManager>("KTUIColorSetsManager", ZKTreeItem::treeItemClass())
            .defaultId("KTUIColorSetsManager")
            .alwaysGroup()
            .define();
    return c;
}
