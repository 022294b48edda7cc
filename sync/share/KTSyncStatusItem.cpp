/*
 * Ties the record's four flags to their stored names: the class table reaches each flag through
 * its getter and setter, and the setter hands the same name to storeProperty with the field. A key
 * therefore appears twice here, and both spellings have to agree.
 */
#include "sync/share/KTSyncStatusItem.h"

const ZKTreeItemClass& KTSyncStatusItem::treeItemClass() {
    using T = KTSyncStatusItem;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("KTSyncStatusItem", ZKTreeItem::treeItemClass())
            .key("needUpdateDevice", &T::needUpdateDevice, &T::setNeedUpdateDevice)
            .key("needUpdateWatchApp", &T::needUpdateWatchApp, &T::setNeedUpdateWatchApp)
            .key("needUpdateWidget", &T::needUpdateWidget, &T::setNeedUpdateWidget)
            .key("doesSyncFromExtentionsForbuded", &T::doesSyncFromExtentionsForbuded,
                 &T::setDoesSyncFromExtentionsForbuded)
            .define();
    return c;
}

void KTSyncStatusItem::setNeedUpdateDevice(bool value) {
    storeProperty("needUpdateDevice", needUpdateDevice_, value);
}
void KTSyncStatusItem::setNeedUpdateWatchApp(bool value) {
    storeProperty("needUpdateWatchApp", needUpdateWatchApp_, value);
}
void KTSyncStatusItem::setNeedUpdateWidget(bool value) {
    storeProperty("needUpdateWidget", needUpdateWidget_, value);
}
void KTSyncStatusItem::setDoesSyncFromExtentionsForbuded(bool value) {
    // What is stored is the key string, not the field name forbidden_: respelling the key would
    // miss the flag in existing files.
    storeProperty("doesSyncFromExtentionsForbuded", forbidden_, value);
}
