#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <memory>
#include <string>

class HVFilterTemplate;

// The group of presets (HVFilterTemplate children), a child of the persisted root under its fixed
// id. It mirrors the global tag list into every preset: a new tag is excluded in each preset, a
// deleted one leaves them.
class HVFilterTemplateManager : public ZKTreeItem {
  public:
    explicit HVFilterTemplateManager(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    static const std::string& defaultId(); // "HVFilterTemplateManager"

    ZKTreeItemArray templates() const { return childItems(); }
    // The child at the index when it is a template; null otherwise.
    std::shared_ptr<HVFilterTemplate> templateAtIndex(std::size_t index) const;
    // The index of the first child with exactly that id; -1 for an empty id, no children or no match.
    std::int64_t templateIndexByID(const std::string& id) const;
    // The direct child with that id when it is a template; null otherwise.
    std::shared_ptr<HVFilterTemplate> templateByID(const std::string& id) const;

    // Appends the title to each preset that lacks it; nothing for an empty or no title.
    void addTagWithTitle(const std::optional<std::string>& title);
    // Removes the first tag of that title from each preset; nothing for an empty or no title.
    void removeTagWithTitle(const std::optional<std::string>& title);
};
