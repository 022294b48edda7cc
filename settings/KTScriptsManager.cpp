/*
 * Registers the container for script records and builds new ones, filling each before it joins the
 * tree.
 */
#include "settings/KTScriptsManager.h"

const ZKTreeItemClass& KTScriptsManager::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTScriptsManager>("KTScriptsManager", ZKTreeItem::treeItemClass())
            .defaultId("KTScriptsManager")
            .alwaysGroup()
            .define();
    return c;
}

std::shared_ptr<KTScript> KTScriptsManager::addScriptWithTitleOfType(std::string script, std::string title,
                                                                     std::string type) {
    auto record = ZKTreeItem::create<KTScript>();
    record->setScript(std::move(script));
    record->setTitle(std::move(title));
    record->setType(std::move(type));
    record->setNeedsReloading(false);
    // Attached last, so the tree receives a record whose fields are already set; the caller gets a
    // pointer to that same object.
    addChild(record);
    return record;
}
