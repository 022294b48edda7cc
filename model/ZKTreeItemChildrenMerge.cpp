// The steps of a merge by hand over direct children: removals, merges of common children, order and
// new children. This item is the base; the version is the other side; the target receives the result.

#include "model/ZKTreeItem.h"
#include "platform/foundation/ZKLog.h"

bool ZKTreeItem::removeItemsRemovedInFrom(const ZKTreeItem* version, ZKTreeItem* target) {
    if (!version || !target) return false;
    // The ids first: the target may be this item.
    for (const std::string& id : currentChildIdsArray())
        if (!version->childWithId(id) && target->childWithId(id)) target->deleteItemWithID(id);
    return true;
}

bool ZKTreeItem::mergeChildsWithTo(ZKTreeItem* version, ZKTreeItem* target) {
    if (!version || !target) return false;
    for (const auto& child : childItems()) {
        ZKTreeItemPtr theirs = version->childWithId(child->ID());
        ZKTreeItemPtr ours = target->childWithId(child->ID());
        if (theirs && ours && !child->mergeWithTo(theirs.get(), ours.get(), mergeOption())) return false;
    }
    return true;
}

bool ZKTreeItem::mergeChildsOrderWithTo(const ZKTreeItem* version, ZKTreeItem* target) {
    if (!version || !target) return false;
    const std::vector<std::string> order = version->currentChildIdsArray();
    for (std::size_t i = 0; i < order.size(); ++i)
        target->moveChildToIndex(order[i], i);
    return true;
}

bool ZKTreeItem::copyNewChildsFromTo(const ZKTreeItem* version, ZKTreeItem* target) {
    if (!version || !target) return false;
    for (const auto& theirs : version->childItems()) {
        const std::string& id = theirs->ID();
        if (theirs->parent() != version || childWithId(id) || target->childWithId(id)) continue;
        ZKTreeItemPtr copy = theirs->copyDeep(true);
        // An add refused by the target leaves nothing to report.
        if (!target->addChild(copy)) continue;
        copy->setModified(theirs->modified());
        ZKLog::log("MERGING::New item \"%s\" added", copy->shortDescription().c_str());
    }
    return true;
}
