/*
 * Checks that a copied tree matches its source and is independent of it. Trees are compared by the
 * binary property list they encode to, and items by address. The first test copies random trees
 * and looks for any item the two share; the second copies a fixed tree, edits the source and
 * encodes both again.
 */
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string bytes(const ZKTreeItem& item) {
    const PropertyList::EncodeResult encoded = ZKTreeItemDictionary::toBinaryPropertyList(item);
    EXPECT_FALSE(encoded.error);
    return encoded.bytes;
}

// Every item of the tree, held ones too.
std::set<const ZKTreeItem*> itemsOf(const ZKTreeItem& root) {
    std::set<const ZKTreeItem*> items;
    // A std::function rather than a plain lambda, because the visitor calls itself through the
    // captured name to go down each level.
    std::function<void(const ZKTreeItem&)> visit = [&](const ZKTreeItem& item) {
        items.insert(&item);
        item.forInAllChildsListWithProperties([&](ZKTreeItem* next) {
            if (next) visit(*next);
        });
    };
    visit(root);
    return items;
}

// The copy the saves hand to the writer stands for the tree: equal, the same stored bytes, and
// made of its own items only.
TEST(TreeCopyTest, RandomTreesCopyEqualToTheSameBytesSharingNoItem) {
    SeededRandom random("tree copy");
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const ZKTreeItemPtr root = randomKindsTree(random);
        const ZKTreeItemPtr copy = root->copy();
        EXPECT_TRUE(copy->isEqual(*root));
        EXPECT_TRUE(bytes(*copy) == bytes(*root));
        EXPECT_FALSE(copy->isLoading());
        const auto mine = itemsOf(*root), theirs = itemsOf(*copy);
        // The sets hold addresses, so an item reached twice counts once: a copy that put one item
        // in two places would come out smaller here.
        EXPECT_EQ(mine.size(), theirs.size());
        EXPECT_TRUE(std::none_of(theirs.begin(), theirs.end(), [&](auto* item) { return mine.contains(item); }));
    }
}

// Edits of every kind made to the tree after the copy leave the copy as it was.
TEST(TreeCopyTest, EditsAfterTheCopyDoNotReachIt) {
    const std::vector<std::pair<const char*, std::function<void(KindsItem&)>>> edits = {
        {"a value", [](KindsItem& root) { root.setLabel("changed"); }},
        {"a held item's value", [](KindsItem& root) { root.held()->setText("changed"); }},
        {"a child's value", [](KindsItem& root) {
             static_cast<RecordItem&>(*root.childWithId("a")).setText("changed");
         }},
        {"an added child", [](KindsItem& root) { root.addChild(record("new")); }},
        {"a deleted child", [](KindsItem& root) { root.deleteItemWithID("b"); }},
        {"a renamed child", [](KindsItem& root) { root.childWithId("a")->setID("renamed"); }},
        {"a reordered child", [](KindsItem& root) { root.moveChildToIndex("b", 0); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Each edit gets a fresh tree, since they would disturb one another: "b" is deleted by one
        // and moved to index 0 by a later one.
        const auto root = kindsTree();
        const ZKTreeItemPtr copy = root->copy();
        const auto before = bytes(*copy);
        edit(*root);
        // Shows that the edit did change the stored form; with an edit that did nothing, the check
        // on the copy would pass without proving anything.
        EXPECT_FALSE(bytes(*root) == before);
        EXPECT_TRUE(bytes(*copy) == before);
    }
}

} // namespace
