#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "tests/model/merge/MergeItems.h"
#include "tests/model/merge/RandomTrees.h"
#include "tests/support/SeededRandom.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

std::set<std::string> childIdsIn(const ZKTreeItem& root) {
    std::set<std::string> ids;
    for (const auto& item : root.allElementsArrayWithRoot(true))
        ids.insert(item->ID());
    return ids;
}

// The id index a take hands to the live tree must name exactly the tree's items: an add whose id
// the tree holds gets a fresh one (else the tree holds an id twice, and a merge by id joins two
// items), and an add whose id it does not hold keeps its own.
void expectIndexNamesExactly(ZKTreeItem& live, const std::set<std::string>& candidates) {
    const auto probe = mergeItem("probe");
    probe->setIsGroup(true);
    ASSERT_TRUE(live.addChild(probe));
    const std::set<std::string> held = childIdsIn(live);
    for (const auto& id : candidates) {
        if (id == "probe") continue;
        auto added = mergeItem(id);
        ASSERT_TRUE(probe->addChild(added));
        EXPECT_EQ(added->ID() != id, held.contains(id)) << id << (held.contains(id) ? " is" : " is not")
                                                       << " in the tree";
        probe->deleteChild(added.get());
    }
    probe->deleteFromParent();
}

std::string bytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

// The ids of the tree's items, each followed by its children's, in their order.
std::string shape(const ZKTreeItem& item) {
    std::string text = item.ID() + "(";
    for (const auto& child : item.fastEnumerator())
        text += shape(*child) + ",";
    return text + ")";
}

// What is wrong with the tree after a take: an item left loading, a child whose parent is another,
// a snapshot (what the next save writes) that stores another tree.
std::string faults(const ZKTreeItem& root) {
    std::string found = ZKTreeItemDictionary::toBinaryPropertyList(*root.snapshot()).bytes == bytes(root) ? "" : "snapshot; ";
    std::function<void(const ZKTreeItem&)> visit = [&](const ZKTreeItem& item) {
        if (item.isLoading()) found += "loading " + item.ID() + "; ";
        for (const auto& child : item.fastEnumerator()) {
            if (child->parent() != &item) found += "parent of " + child->ID() + "; ";
            visit(*child);
        }
        for (const ZKTreeItemClass::Key* key : item.zkClass().treeItemKeys())
            if (const Value held = key->get(item); held.isObject()) visit(*held.object());
    };
    visit(root);
    return found;
}

// Random live and read trees of a shared base, each edited (added, deleted, moved, emptied lists),
// taken twice over with their read indexes; after each take and after deletions, the live tree's
// index names exactly its items, and the tree holds the read items' ids in the read order, each
// child knowing its parent, none left loading, its snapshot storing what it stores, also after an
// edit of an item it took or kept.
TEST(TakeOverIds, TheIndexAfterTakesAndDeletionsNamesExactlyTheTreesItems) {
    SeededRandom random("TakeOverIds");
    RandomTrees trees(random);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const ZKTreeItemPtr base = trees.tree();
        const ZKTreeItemPtr live = base->copy();
        trees.edit(*live, "l");
        std::set<std::string> candidates = childIdsIn(*live);
        candidates.insert("fresh");
        for (int take = 0; take < 2; ++take) {
            ZKTreeItemPtr read = base->copy();
            trees.edit(*read, "v" + std::to_string(take));
            // A live list without children takes the read ones whole; one with some takes the rest.
            for (const auto& item : live->allElementsArrayWithRoot(false))
                if (random.chance(20)) item->setChildItems({});
            const std::set<std::string> readIds = childIdsIn(*read);
            const std::string readShape = shape(*read);
            candidates.insert(readIds.begin(), readIds.end());
            ZKTreeItemTakeOver::prepare(*read);
            ZKTreeItemTakeOver::takeOverMatching(*live, *read);
            read.reset();
            EXPECT_EQ(shape(*live), readShape);
            EXPECT_EQ(faults(*live), "");
            expectIndexNamesExactly(*live, candidates);
            const ZKTreeItemArray items = live->allElementsArrayWithRoot(false);
            if (!items.empty())
                if (auto* edited = dynamic_cast<MergeItem*>(items[random.below(items.size())].get()))
                    edited->setValue(Value("edited"));
            EXPECT_EQ(faults(*live), "");
            if (!items.empty()) items[random.below(items.size())]->deleteFromParent();
            expectIndexNamesExactly(*live, candidates);
            if (HasFailure()) return;
        }
    }
}

} // namespace
