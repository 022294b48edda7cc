/*
 * Defines this class's tree item description once, on the first call of treeItemClass().
 */
#include "KTUIColorSetsManager.h"

namespace {

// Makes that first call during static initialization, before other code asks for it.
[[maybe_unused]] const ZKTreeItemClass& registered = KTUIColorSetsManager::treeItemClass();

} // namespace

const ZKTreeItemClass& KTUIColorSetsManager::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTUIColorSetsManager>("KTUIColorSetsManager", ZKTreeItem::treeItemClass())
            .defaultId("KTUIColorSetsManager")
            .alwaysGroup()
            .define();
    return c;
}
