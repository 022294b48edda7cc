/*
 * Exercises how a tree of items is searched, filtered, hidden and rearranged through ids, text and
 * visible positions. Most trees are built from a shape string by tree() and compared through
 * render(), where "~" marks a hidden item, so one string covers order, nesting and hidden state.
 * Index paths count visible children only, so tests that hide an item also show how later paths
 * shift.
 */
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Marks the item as loaded, since a new item starts out needing a reload, and makes it a group so
// that the filter test can add children to it.
std::shared_ptr<TitledItem> titled(const std::string& id, const std::string& title) {
    auto item = ZKTreeItem::create<TitledItem>(title);
    item->setID(id);
    item->setNeedsReloading(false);
    item->setIsGroup(true);
    return item;
}

TEST(ZKTreeItemNavigation, LevelsAndRoot) {
    auto root = tree("root(a(b))");
    auto b = root->childWithId("b", true);
    EXPECT_EQ(root->level(), 0u);
    EXPECT_EQ(root->childWithId("a")->level(), 1u);
    EXPECT_EQ(b->level(), 2u);
    EXPECT_EQ(b->rootItem(), root.get());
    EXPECT_EQ(root->rootItem(), root.get());
    EXPECT_EQ(b->shortDescription(), "ID = b, level =   2");
}

TEST(ZKTreeItemNavigation, ExpansionRaisesEventsOnlyForAChange) {
    auto root = tree("root(a)");
    RecordingNotifier recorder;
    root->setEventsNotifier(&recorder);
    auto a = root->childWithId("a");
    a->setIsExpanded(true);
    // Items start out expanded, so setting true again is no change and raises nothing.
    EXPECT_TRUE(recorder.calls.empty());
    a->setIsExpanded(false);
    EXPECT_EQ(recorder.calls, (Calls{"will 3 a in a", "did 3 a in a"}));
    EXPECT_FALSE(a->isExpanded());
    // The recorder is declared after root and so is destroyed first; root must let go of the
    // pointer before that.
    root->setEventsNotifier(nullptr);
}

TEST(ZKTreeItemNavigation, HidingGoesDownUnlessShallow) {
    auto root = tree("root(a(b),c)");
    root->childWithId("a")->setIsHidden(true);
    EXPECT_EQ(render(*root), "root(a~(b~),c)");
    // The second argument false limits the change to "a" itself, so "b" stays hidden until the
    // call on the root reaches down to it.
    root->childWithId("a")->setIsHidden(false, false);
    EXPECT_EQ(render(*root), "root(a(b~),c)");
    root->setIsHidden(false);
    EXPECT_EQ(render(*root), "root(a(b),c)");
}

TEST(ZKTreeItemNavigation, TextFilterHidesTitledItemsWithoutAMatch) {
    auto root = tree("group");
    root->setIsGroup(true);
    auto report = titled("report", "Report"), shopping = titled("shopping", "Shopping");
    root->addChild(report);
    root->addChild(shopping);
    root->setFilteredString("rep");
    EXPECT_EQ(render(*root), "group(report,shopping~)");
    root->setFilteredString("");
    EXPECT_EQ(render(*root), "group(report,shopping)");

    // A titled item whose only match sits below an untitled child is hidden; the untitled child
    // is neither searched nor hidden.
    auto plain = record("plain");
    plain->setIsGroup(true);
    shopping->addChild(plain);
    plain->addChild(titled("deep", "Report list"));
    root->setFilteredString("rep");
    EXPECT_EQ(render(*root), "group(report,shopping~(plain(deep)))");
}

TEST(ZKTreeItemNavigation, ContainsTextIgnoringCase) {
    EXPECT_TRUE(titled("t", "Weekly report")->containString("REP"));
    EXPECT_TRUE(titled("t", "Straße")->containString("STRASSE"));
    EXPECT_FALSE(titled("t", "Weekly")->containString("rep"));
    EXPECT_TRUE(titled("t", "Weekly")->containString(""));
    EXPECT_TRUE(record("untitled")->containString("anything"));
}

TEST(ZKTreeItemNavigation, ContainsCanonicallyEquivalentText) {
    // Regression: titles and searches were compared code point by code point, so "é" as one
    // character did not match "e" followed by a combining accent, nor the reverse.
    const std::string composed = "Caf\u00e9 plan", decomposed = "Cafe\u0301 plan";
    // The rows expecting false keep accents significant: "cafe" must not be found in "Café",
    // although splitting the accent from its letter would leave exactly those four letters in
    // front.
    const struct {
        std::string title, search;
        bool found;
    } cases[] = {
        {composed, "cafe\u0301", true},   {decomposed, "caf\u00e9", true}, {composed, "CAF\u00c9 P", true},
        {decomposed, "CAFE\u0301", true}, {composed, "cafe", false},       {decomposed, "cafe p", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titled("t", c.title)->containString(c.search), c.found) << c.title << " / " << c.search;
}

TEST(ZKTreeItemNavigation, IndexPathsCountVisiblePositions) {
    auto root = tree("root(a,b(c,d),e)");
    root->childWithId("a")->setIsHidden(true);
    auto d = root->childWithId("d", true);
    // With "a" hidden, "b" is at visible position 0 and "d" at position 1 within it.
    EXPECT_EQ(d->indexPath(), IndexPath({0, 1}));
    EXPECT_EQ(root->indexPath(), IndexPath());
    EXPECT_EQ(root->itemByIndexPath({0, 1}), d);
    EXPECT_EQ(root->itemByIndexPath({}), root);
    EXPECT_EQ(root->itemByIndexPath({5}), nullptr);

    EXPECT_TRUE(root->addItemAtIndexPath(record("n"), {0, 0}));
    EXPECT_EQ(render(*root), "root(a~,b(n,c,d),e)");
    EXPECT_FALSE(root->addItemAtIndexPath(record("m"), {1, 0})); // e is no group
    EXPECT_FALSE(root->addItemAtIndexPath(record("m"), {}));
}

TEST(ZKTreeItemNavigation, FilterAndSortPaths) {
    auto paths = ZKTreeItem::filterAndSortPaths({{2}, {0, 1}, {2, 3}, {0, 1}, {1}});
    ASSERT_TRUE(paths);
    // The repeated {0, 1} is kept once, and {2, 3} is dropped because its ancestor {2} is in the
    // list already.
    EXPECT_EQ(*paths, (std::vector<IndexPath>{{0, 1}, {1}, {2}}));
    EXPECT_EQ(ZKTreeItem::filterAndSortPaths({}), std::nullopt);
}

TEST(ZKTreeItemNavigation, MovingItemsByPaths) {
    auto root = tree("root(a,b(c,d),e)");
    // All paths refer to the tree before the move: "b" is still {1} there, though it becomes the
    // first child once "a" has left. The items land before "d" in path order.
    EXPECT_TRUE(root->moveItemsAtPathsToPath({{0}, {2}}, {1, 1}));
    EXPECT_EQ(render(*root), "root(b(c,a,e,d))");
    EXPECT_FALSE(root->moveItemsAtPathsToPath({}, {0}));
    EXPECT_FALSE(root->moveItemsAtPathsToPath({{9}}, {0}));

    // Hidden children before the anchor do not shift where the items land.
    auto other = tree("root(h,a,b,c)");
    other->childWithId("h")->setIsHidden(true);
    // Visible positions are a=0, b=1, c=2, so "c" moves in front of "b" and the hidden "h" keeps
    // its place.
    EXPECT_TRUE(other->moveItemsAtPathsToPath({{2}}, {1}));
    EXPECT_EQ(render(*other), "root(h~,a,c,b)");
}

} // namespace
