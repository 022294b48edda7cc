/*
 * Finds work types among the children by id and appends new ones to them. The children are the
 * sole store; no separate index has to be kept in step.
 */
#include "settings/KTWorkTypesManager.h"

const ZKTreeItemClass& KTWorkTypesManager::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTWorkTypesManager>("KTWorkTypesManager", ZKTreeItem::treeItemClass())
            .defaultId("KTWorkTypesManager")
            .alwaysGroup()
            .define();
    return c;
}

bool KTWorkTypesManager::isValidWorkTypeID(std::string_view id) const {
    return id.empty() || childWithId(id) != nullptr;
}

std::shared_ptr<KTWorkType> KTWorkTypesManager::workTypeWithID(std::string_view id) const {
    // An empty id passes isValidWorkTypeID but names no item, so callers must expect null even for
    // a valid id.
    if (id.empty()) return nullptr;
    return std::dynamic_pointer_cast<KTWorkType>(childWithId(id));
}

std::shared_ptr<KTWorkType> KTWorkTypesManager::addNewWorkType() {
    auto workType = ZKTreeItem::create<KTWorkType>();
    workType->setNeedsReloading(false);
    addChild(workType);
    return workType;
}
