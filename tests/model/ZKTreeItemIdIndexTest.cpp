// Attacks on the tree's id index: handlers that change the tree during an add, repeats left by an
// unchecked load, and rebuilds below the top of a tree.

#include "model/ZKTreeItem.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// How often each id occurs in the tree, for those that occur more than once.
std::map<std::string, int> repeatedIds(const ZKTreeItem& root) {
    std::map<std::string, int> count;
    for (const auto& item : root.allElementsArrayWithRoot(true))
        ++count[item->ID()];
    std::erase_if(count, [](const auto& entry) { return entry.second < 2; });
    return count;
}

// An add renewed the subtree's ids against a reference to the index; a handler of the renewal's
// id events that renamed an item of the tree dropped that index, and the renewal read freed memory.
TEST(ZKTreeItemIdIndex, ARenewalHandlerThatChangesTheTreeLeavesNoRepeat) {
    auto root = tree("root(a,b)");
    EXPECT_TRUE(root->addChild(tree("c"))); // builds the index
    auto added = tree("d(a,b,x)");
    RecordingNotifier notifier;
    bool renamed = false;
    notifier.onCall = [&](const std::string& call) {
        if (renamed || call.rfind("idWill", 0) != 0) return;
        renamed = true;
        root->childWithId("c")->setID("x");
    };
    added->setEventsNotifier(&notifier);
    EXPECT_TRUE(root->addChild(added));
    added->setEventsNotifier(nullptr);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
}

// A handler of the add's will-event that adds an item with the added item's id elsewhere in the
// tree must not leave the id in two places.
TEST(ZKTreeItemIdIndex, AWillHandlerThatAddsTheSameIdLeavesNoRepeat) {
    auto root = tree("root(a,g(b))");
    RecordingNotifier notifier;
    bool added = false;
    notifier.onCall = [&](const std::string& call) {
        if (added || call.rfind("will ", 0) != 0) return;
        added = true;
        root->childWithId("g")->addChild(record("n"));
    };
    root->setEventsNotifier(&notifier);
    EXPECT_TRUE(root->addChild(record("n")));
    root->setEventsNotifier(nullptr);
    EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
}

// A tree loaded with an id in two places (its check skipped) lists one of them; deleting that one
// must not let a later add bring the id in again, whichever of the two was listed.
TEST(ZKTreeItemIdIndex, DeletingOneOfTwoLoadedRepeatsKeepsTheOtherFound) {
    for (const char* deleted : {"g", "h"}) {
        SCOPED_TRACE(deleted);
        auto root = tree("root(g(y),h(z))");
        root->beginLoading();
        root->childWithId("g")->addChild(record("x"));
        root->childWithId("h")->addChild(record("x"));
        root->endLoading();
        EXPECT_TRUE(root->addChild(record("w"))); // builds the index
        auto parent = root->childWithId(deleted);
        EXPECT_TRUE(parent->deleteChild(parent->childWithId("x").get()));
        EXPECT_TRUE(root->addChild(record("x")));
        EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
    }
}

// A rebuild from a flat list below the top of a tree checked only the receiver's subtree: an item
// of the list with the id of an item outside it ended in the tree twice.
TEST(ZKTreeItemIdIndex, RebuildingBelowTheTopLeavesNoRepeat) {
    auto root = tree("root(a,g(b))");
    auto g = root->childWithId("g");
    g->setChildIdsArray(std::vector<std::string>{"a", "b"});
    g->configureWithItemsArray(ZKTreeItemArray{g, record("a"), g->childWithId("b")});
    EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
    EXPECT_EQ(maskedFreshIds(*root), "root(a,g(*,b))");
}

// The index is sized for the tree when it is built; the adds after that grow it past that room,
// and every id listed before and during the growth must still be found.
TEST(ZKTreeItemIdIndex, AddsPastTheRoomTheIndexWasBuiltWithKeepEveryIdFound) {
    auto root = tree("root(a,g(b),h(z))");
    auto g = root->childWithId("g");
    auto h = root->childWithId("h");
    EXPECT_TRUE(root->addChild(record("c"))); // builds the index
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(g->addChild(record("n" + std::to_string(i))));
    for (const char* id : {"a", "b", "c", "n0", "n150", "n299"})
        EXPECT_TRUE(h->addChild(record(id)));
    EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
    EXPECT_EQ(h->totalChildsCount(), 7u);
}

// Built for an empty or a tiny tree, and kept or dropped by a deletion or a rename before adds
// past its room: a departed or former id must come back as it is, an id still in the tree must not.
TEST(ZKTreeItemIdIndex, IdsFreedBeforeAddsPastTheRoomComeBackAndTakenOnesAreRenewed) {
    struct Case {
        const char* tree; // "" for an empty group
        const char* change; // "delete" or "rename" the item "a"; "" for neither
    };
    for (const Case& c : {Case{"", ""}, Case{"root(a)", "delete"}, Case{"root(a)", "rename"},
                          Case{"root(a,g(b))", "delete"}, Case{"root(a,g(b))", "rename"}}) {
        SCOPED_TRACE(std::string(c.tree) + " " + c.change);
        ZKTreeItemPtr root = *c.tree ? tree(c.tree) : record("root");
        root->setIsGroup(true);
        auto h = record("h");
        h->setIsGroup(true);
        EXPECT_TRUE(root->addChild(h)); // builds the index
        if (std::string(c.change) == "delete") EXPECT_TRUE(root->deleteChild(root->childWithId("a").get()));
        if (std::string(c.change) == "rename") root->childWithId("a")->setID("renamed");
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(h->addChild(record("n" + std::to_string(i))));
        const std::string freed = *c.change ? "a" : "free";
        auto back = record(freed);
        EXPECT_TRUE(root->addChild(back));
        EXPECT_EQ(back->ID(), freed);
        for (const char* taken : {"n0", "n99"}) {
            auto again = record(taken);
            EXPECT_TRUE(root->addChild(again));
            EXPECT_NE(again->ID(), taken);
        }
        EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
    }
}

} // namespace
