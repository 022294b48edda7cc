/*
 * Finds presets among the manager's children and carries tag changes into them. Lookups work on
 * the child list and cast the result to a preset, so a child of another class comes back as null.
 * The two tag methods share one walk over the children, forEachTagList, and differ only in what
 * they do to each list they meet.
 */
#include "tasks/HVFilterTemplateManager.h"

#include "tasks/HVFilterTemplate.h"

namespace {

// Each child that keeps a tag list (a preset), in child order.
template <class Block> void forEachTagList(const ZKTreeItem& manager, Block block) {
    // The cast goes sideways from the tree item to its tag list base, so children without that
    // base are skipped.
    for (const auto& child : manager.childItems())
        if (auto* tags = dynamic_cast<ZKTreeItemTagList*>(child.get())) block(*tags);
}
} // namespace

const ZKTreeItemClass& HVFilterTemplateManager::treeItemClass() {
    static const ZKTreeItemClass& c = ZKTreeItemClass::Builder<HVFilterTemplateManager>(
                                          "HVFilterTemplateManager", ZKTreeItem::treeItemClass())
                                          .defaultId(defaultId())
                                          .alwaysGroup()
                                          .define();
    return c;
}

const std::string& HVFilterTemplateManager::defaultId() {
    static const std::string id = "HVFilterTemplateManager";
    return id;
}

std::shared_ptr<HVFilterTemplate> HVFilterTemplateManager::templateAtIndex(std::size_t index) const {
    if (index >= totalChildsCount()) return nullptr;
    return std::dynamic_pointer_cast<HVFilterTemplate>(totalChildAtIndex(index));
}

// The index counts children of every class, so it fits templateAtIndex, which can still give null
// for it.
std::int64_t HVFilterTemplateManager::templateIndexByID(const std::string& id) const {
    if (id.empty()) return -1;
    for (std::size_t i = 0; i < totalChildsCount(); ++i)
        if (totalChildAtIndex(i)->ID() == id) return std::int64_t(i);
    return -1;
}

std::shared_ptr<HVFilterTemplate> HVFilterTemplateManager::templateByID(const std::string& id) const {
    return std::dynamic_pointer_cast<HVFilterTemplate>(childWithId(id));
}

void HVFilterTemplateManager::addTagWithTitle(const std::optional<std::string>& title) {
    if (!title || title->empty()) return;
    forEachTagList(*this, [&](ZKTreeItemTagList& tags) {
        // The check keeps a repeated call from adding the same title twice to one preset.
        if (!tags.containsTag(*title)) tags.addTag(*title);
    });
}

void HVFilterTemplateManager::removeTagWithTitle(const std::optional<std::string>& title) {
    if (!title || title->empty()) return;
    forEachTagList(*this, [&](ZKTreeItemTagList& tags) { tags.removeTagByName(*title); });
}
