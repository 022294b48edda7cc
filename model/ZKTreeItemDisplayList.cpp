/*
 * Flattens an item's subtree into a list, depth-first with parents before children, or takes one
 * level of visible children; in the deep walk a hidden or rejected item drops out with its whole
 * branch.
 */
#include "model/ZKTreeItem.h"

namespace {

void appendDeep(const ZKTreeItem& item, bool withMainObject, bool withSearch,
                const ZKTreeItem::ShouldDisplayBlock& shouldDisplay, ZKTreeItemArray& list) {
    if (item.isHidden()) return;
    // Level 0 passes even when the test rejects it, so its children are still walked.
    if (shouldDisplay && !shouldDisplay(item) && item.level() != 0) return;
    if (withMainObject) list.push_back(std::const_pointer_cast<ZKTreeItem>(item.shared_from_this()));
    if (!withSearch && !item.isExpanded()) return;
    // The caller's withMainObject can leave out only the starting item, so descendants get true.
    for (const auto& child : item.childItems())
        appendDeep(*child, true, withSearch, shouldDisplay, list);
}

} // namespace

ZKTreeItemArray ZKTreeItem::toArrayWithMainObject(bool withMainObject, bool withSearch,
                                                  const ShouldDisplayBlock& shouldDisplay, bool deep) const {
    ZKTreeItemArray list;
    if (deep) {
        appendDeep(*this, withMainObject, withSearch, shouldDisplay, list);
        return list;
    }
    // Asked again for each child: a display test may change its answer along the way.
    for (const auto& child : visibleChildItems()) {
        if (shouldDisplay && !shouldDisplay(*this) && level() != 0) continue;
        if (!withSearch && !isExpanded()) return list;
        list.push_back(child);
    }
    return list;
}
