#pragma once

#include "model/ZKTreeItem.h"
#include "settings/KTWorkType.h"

#include <memory>
#include <string_view>

// The user's work types, as children in user order. Held by KTAppSettings under
// "workTypesManager"; its fixed id is its class name.
class KTWorkTypesManager : public ZKTreeItem {
  public:
    explicit KTWorkTypesManager(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // True for an empty id (the settings' own lengths) and for the id of one of the work types.
    bool isValidWorkTypeID(std::string_view id) const;
    // The work type with that id; null for an empty id, an unknown id or a child of another class.
    std::shared_ptr<KTWorkType> workTypeWithID(std::string_view id) const;
    // A new work type with its defaults, appended as the last child, for the caller to edit.
    std::shared_ptr<KTWorkType> addNewWorkType();
};
