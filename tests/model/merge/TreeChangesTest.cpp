#include "model/ZKTreeItemChanges.h"
#include "tests/model/merge/MergeItems.h"
#include "tests/model/support/TestItems.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// "root(a(x=p),b(x=q))": groups with their children, values after "="; an id the merge renewed
// (the tests' own are short) as "new".
std::string values(const ZKTreeItem& item) {
    std::string text = item.ID().size() > 8 ? "new" : item.ID();
    if (const auto* merged = dynamic_cast<const MergeItem*>(&item); merged && merged->value().isText())
        text += "=" + merged->value().text();
    if (item.totalChildsCount() == 0) return text;
    text += "(";
    bool first = true;
    for (const auto& child : item.childItems())
        text += (std::exchange(first, false) ? "" : ",") + values(*child);
    return text + ")";
}

// A group holding items of those ids and values; added unchecked, as stored data or a take-over
// hands them, so that an id may stand in two places.
std::shared_ptr<MergeItem> groupOf(const std::string& id,
                                   const std::vector<std::pair<std::string, std::string>>& children) {
    auto group = mergeItem(id);
    group->setIsGroup(true);
    group->beginLoading();
    for (const auto& [childId, value] : children)
        group->addChild(mergeItem(childId, Value(value)));
    group->endLoading();
    return group;
}

ZKTreeItemPtr rootOf(std::vector<std::shared_ptr<MergeItem>> groups) {
    auto root = mergeItem("root");
    root->setIsGroup(true);
    root->beginLoading();
    for (auto& group : groups)
        root->addChild(group);
    root->endLoading();
    return root;
}

// What a sync does with a live tree: the merge runs on a copy, and the live tree is brought to the
// result by what changed. The live tree must end as a merge in place leaves it.
struct RepeatedIdCase {
    const char* name;
    ZKTreeItemPtr (*base)();
    ZKTreeItemPtr (*version)();
    ZKTreeItemPtr (*local)();
};

// A merge of a copy of a tree that holds one id in two places was brought to the live tree by
// comparing each merged item with whichever of the two the copy listed first: the item the merge
// changed to equal the other one counted as unchanged, so the live tree kept the old value, and
// the next upload undid the other device's edit.
TEST(TreeChanges, ALiveTreeHoldingAnIdTwiceEndsAsTheMergeInPlace) {
    const RepeatedIdCase cases[] = {
        {"the other device changed the first of the two to equal the second",
         [] { return rootOf({groupOf("a", {{"x", "p"}}), groupOf("b", {})}); },
         [] { return rootOf({groupOf("a", {{"x", "q"}}), groupOf("b", {})}); },
         [] { return rootOf({groupOf("a", {{"x", "p"}}), groupOf("b", {{"x", "q"}})}); }},
        {"the same, both in one list",
         [] { return rootOf({groupOf("a", {{"x", "p"}, {"y", "r"}})}); },
         [] { return rootOf({groupOf("a", {{"x", "q"}, {"y", "r"}})}); },
         [] { return rootOf({groupOf("a", {{"x", "p"}, {"y", "r"}, {"x", "q"}})}); }},
        {"the other device changed the second",
         [] { return rootOf({groupOf("a", {}), groupOf("b", {{"x", "q"}})}); },
         [] { return rootOf({groupOf("a", {}), groupOf("b", {{"x", "p"}})}); },
         [] { return rootOf({groupOf("a", {{"x", "p"}}), groupOf("b", {{"x", "q"}})}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZKTreeItemPtr live = c.local();
        const ZKTreeItemPtr expected = live->copy();
        ASSERT_TRUE(expected->configureTreeItemWithVersionUsingBase(*c.version(), c.base().get(),
                                                                    ZKTreeItem::mergeOption()));
        const ZKTreeItemPtr mine = live->copy();
        const ZKTreeItemPtr before = mine->copy();
        ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*c.version(), c.base().get(),
                                                                ZKTreeItem::mergeOption()));
        ZKTreeItemChanges(*before, *mine).applyTo(*live, *mine);
        EXPECT_EQ(values(*live), values(*expected));
    }
}

} // namespace
