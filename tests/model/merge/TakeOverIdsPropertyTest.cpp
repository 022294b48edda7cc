#include "model/ZKTreeItemTakeOver.h"
#include "tests/model/merge/MergeItems.h"
#include "tests/model/merge/RandomTrees.h"
#include "tests/support/SeededRandom.h"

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

// Random live and read trees of a shared base, each edited (added, deleted, moved, emptied lists),
// taken twice over with their read indexes; after each take and after deletions, the live tree's
// index names exactly its items.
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
            candidates.insert(readIds.begin(), readIds.end());
            ZKTreeItemTakeOver::prepare(*read);
            ZKTreeItemTakeOver::takeOverMatching(*live, *read);
            read.reset();
            expectIndexNamesExactly(*live, candidates);
            const ZKTreeItemArray items = live->allElementsArrayWithRoot(false);
            if (!items.empty()) items[random.below(items.size())]->deleteFromParent();
            expectIndexNamesExactly(*live, candidates);
            if (HasFailure()) return;
        }
    }
}

} // namespace
