#pragma once

#include "model/ZKTreeItem.h"
#include "settings/KTScript.h"

#include <memory>
#include <string>

// The script records of the settings (children), held under "scriptsManager".
class KTScriptsManager : public ZKTreeItem {
  public:
    explicit KTScriptsManager(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // A new record with those fields, appended as the last child.
    std::shared_ptr<KTScript> addScriptWithTitleOfType(std::string script, std::string title,
                                                       std::string type);
};
