/*
 * Compares the id index at the root with a full walk over the tree and describes the differences
 * in text.
 */
#include "tests/model/support/TreeIdIndexCheck.h"

#include "model/ZKIdMap.h"

#include <vector>

std::string treeIdIndexFaults(ZKTreeItem& root) {
    std::unique_ptr<ZKTreeItem::TreeIds> ids = root.releaseTreeIds();
    if (!ids) return "";
    std::string faults;
    std::size_t named = 0;
    // An explicit stack replaces recursion, so deep trees do not use up the call stack.
    std::vector<const ZKTreeItem*> pending{&root};
    while (!pending.empty()) {
        const ZKTreeItem* item = pending.back();
        pending.pop_back();
        for (const auto& child : item->fastEnumerator())
            pending.push_back(child.get());
        if (item->ID().empty()) continue;
        ++named;
        const ZKTreeItem* const* listed = ids->find(item->ID());
        if (!listed || *listed != item) faults += "not found: " + item->ID() + "; ";
    }
    // The walk finds missing entries; only the sizes reveal surplus ones.
    if (ids->size() != named)
        faults += "lists " + std::to_string(ids->size()) + " ids, the tree holds " + std::to_string(named);
    if (faults.empty()) root.adoptTreeIds(std::move(ids), {});
    return faults;
}
