// Children operations over lists of items: deletions across parents or by a test, a rebuild from a
// flat list, and flat views of a subtree.

#include "model/ZKTreeItem.h"

#include <unordered_map>

void ZKTreeItem::deleteChildsArrayWithDifferentParents(const ZKTreeItemArray& items, bool differentParents) {
    if (!differentParents) return deleteChildsArray(items);
    // By parent, in the order the parents first appear.
    std::vector<ZKTreeItem*> parents;
    std::unordered_map<ZKTreeItem*, ZKTreeItemArray> byParent;
    for (const auto& item : items) {
        if (!item || !item->parent()) continue;
        auto [group, added] = byParent.try_emplace(item->parent());
        if (added) parents.push_back(item->parent());
        group->second.push_back(item);
    }
    for (ZKTreeItem* parent : parents)
        parent->deleteChildsArray(byParent[parent]);
}

void ZKTreeItem::deleteAllNotSatisfyingItems(const std::function<bool(const ZKTreeItem&)>& keep) {
    for (const auto& child : visibleChildItems()) {
        if (keep(*child))
            child->deleteAllNotSatisfyingItems(keep);
        else
            deleteChild(child.get());
    }
}

void ZKTreeItem::configureWithItemsArray(const ZKTreeItemArray& items) {
    std::unordered_map<std::string, ZKTreeItemPtr> byID;
    for (const auto& item : items)
        if (item) byID.try_emplace(item->ID(), item);
    // Each item rebuilds itself once: a list whose child-id lists lead back to an item ends there.
    std::unordered_set<const ZKTreeItem*> rebuilt;
    const std::function<void(ZKTreeItem&)> rebuild = [&](ZKTreeItem& item) {
        rebuilt.insert(&item);
        item.beginLoading();
        item.deleteAllChilds();
        const std::vector<std::string> ids = item.childIdsArray().value_or(std::vector<std::string>());
        for (const std::string& id : ids) {
            auto found = byID.find(id);
            if (found == byID.end()) continue;
            ZKTreeItemPtr child = found->second;
            if (child.get() == &item || child->isParentForItem(&item)) continue;
            child->deleteFromParent();
            if (item.addChild(child) && !rebuilt.contains(child.get())) rebuild(*child);
        }
        item.endLoading();
    };
    rebuild(*this);
    validate(true);
    if (!parent_ || isLoading()) return;
    // An item of the list may bring an id that the tree holds outside this subtree.
    std::unordered_set<const ZKTreeItem*> inside;
    for (const auto& item : allElementsArrayWithRoot(true))
        inside.insert(item.get());
    IDsSet outside;
    for (const auto& item : rootItem()->allElementsArrayWithRoot(true))
        if (!inside.contains(item.get())) outside.insert(item->ID());
    fixDuplicatedIDs(outside);
}

std::unordered_map<std::string, ZKTreeItemPtr> ZKTreeItem::itemsWithIDSDictionary() const {
    std::unordered_map<std::string, ZKTreeItemPtr> items;
    for (const auto& item : allElementsArrayWithRoot(true))
        items.insert_or_assign(item->ID(), item);
    return items;
}

std::vector<std::string> ZKTreeItem::itemsArrayToIDsArray(const ZKTreeItemArray& items) {
    std::vector<std::string> ids;
    for (const auto& item : items)
        if (item && !item->ID().empty()) ids.push_back(item->ID());
    return ids;
}
