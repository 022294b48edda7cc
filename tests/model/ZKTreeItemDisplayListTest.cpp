/*
 * Checks how a tree is flattened into the list of items to show. The walk leaves out hidden items
 * and the children of collapsed ones; searching opens collapsed items, and a test may refuse items
 * along with all below them.
 */
#include "tests/model/support/TestItems.h"

#include <gtest/gtest.h>

namespace {

TEST(ZKTreeItemDisplayList, ACollapsedItemShowsItsChildrenOnlyWhenSearched) {
    auto root = tree("root(a,b,c)");
    root->setIsExpanded(false);
    EXPECT_EQ(ids(root->toArrayWithMainObject(true)), "root");
    EXPECT_EQ(ids(root->toArrayWithMainObject(true, true)), "root,a,b,c");
    EXPECT_EQ(ids(root->toArray()), "");
    EXPECT_EQ(ids(root->toArrayWithSearch(false, {}, false)), "");
    EXPECT_EQ(ids(root->toArrayWithSearch(true, {}, false)), "a,b,c");
}

TEST(ZKTreeItemDisplayList, HiddenItemsAndRefusedGroupsDropTheirWholeSubtree) {
    auto root = tree("root(a(a1,a2),b(b1),c)");
    root->childWithId("c")->setIsHidden(true);
    EXPECT_EQ(ids(root->toArrayWithMainObject(true)), "root,a,a1,a2,b,b1");
    // Collapsing b removes b1 from the list, but b itself stays.
    root->childWithId("b")->setIsExpanded(false);
    EXPECT_EQ(ids(root->toArrayWithSearch(false)), "a,a1,a2,b");

    // a1 and a2 would pass the test but go with a. Searching opens the collapsed b, so b1 shows.
    const auto notA = [](const ZKTreeItem& item) { return item.ID() != "a" && item.ID() != "root"; };
    EXPECT_EQ(ids(root->toArrayWithSearch(true, notA)), "b,b1");
    // The top is shown whatever the test says.
    const auto nothing = [](const ZKTreeItem&) { return false; };
    EXPECT_EQ(ids(root->toArrayWithMainObject(true, false, nothing)), "root");
}

TEST(ZKTreeItemDisplayList, AShallowListAsksTheTestOfTheItemOncePerVisibleChild) {
    auto root = tree("root(g(x,y,z))");
    auto g = root->childWithId("g");
    g->childWithId("y")->setIsHidden(true);
    std::vector<std::string> asked;
    int answers = 0;
    // The test is asked about g once for x and once for z, not about the children; y is hidden.
    // Yes, then no, leaves x alone.
    const auto firstOnly = [&](const ZKTreeItem& item) {
        asked.push_back(item.ID());
        return answers++ == 0;
    };
    EXPECT_EQ(ids(g->toArrayWithMainObject(true, false, firstOnly, false)), "x");
    EXPECT_EQ(asked, (std::vector<std::string>{"g", "g"}));
    // At the top the test does not decide.
    EXPECT_EQ(ids(root->toArrayWithSearch(
                  false, [](const ZKTreeItem&) { return false; }, false)),
              "g");
}

} // namespace
