#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "tests/model/merge/MergeItems.h"
#include "tests/model/support/TestItems.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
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

// What a sync does with a live tree: the merge runs on a copy of its snapshot, and the live tree
// is brought to the result by what changed, its changed lists taking the nodes made with the
// comparison. Answers what the merge in place leaves (the live tree must end so).
ZKTreeItemPtr mergeOnACopyAndApply(ZKTreeItem& live, const ZKTreeItem& version, const ZKTreeItem& base) {
    const ZKTreeItemPtr expected = live.copy();
    EXPECT_TRUE(expected->configureTreeItemWithVersionUsingBase(*version.copy(), base.copy().get(),
                                                                ZKTreeItem::mergeOption()));
    const ZKTreeItemSnapshot::Ptr frozen = live.snapshot();
    const ZKTreeItemPtr mine = live.copy();
    const ZKTreeItemPtr before = mine->copy();
    EXPECT_TRUE(mine->configureTreeItemWithVersionUsingBase(*version.copy(), base.copy().get(),
                                                            ZKTreeItem::mergeOption()));
    ZKTreeItemChanges(*before, *mine, frozen.get()).applyTo(live, *mine);
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live.snapshot()).bytes,
              ZKTreeItemDictionary::toBinaryPropertyList(live).bytes);
    return expected;
}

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
        const ZKTreeItemPtr expected = mergeOnACopyAndApply(*live, *c.version(), *c.base());
        EXPECT_EQ(values(*live), values(*expected));
    }
}

// Each item of the tree by id.
std::map<std::string, ZKTreeItem*> byId(ZKTreeItem& root) {
    std::map<std::string, ZKTreeItem*> items{{root.ID(), &root}};
    for (const auto& child : root.childItems())
        items.merge(byId(*child));
    return items;
}

std::vector<std::pair<std::string, std::string>> numbered(const std::string& prefix, int count) {
    std::vector<std::pair<std::string, std::string>> children;
    for (int i = 0; i < count; ++i)
        children.emplace_back(prefix + std::to_string(i), "v");
    return children;
}

// The live lists are changed in place, child by child: they must end as a merge in place leaves
// them, and every item the merge kept must be the live item it was (the screens hold them).
TEST(TreeChanges, ListsChangedInPlaceEndAsTheMergeInPlaceAndKeepTheirItems) {
    struct Case {
        const char* name;
        std::function<ZKTreeItemPtr()> base, version, local;
    };
    auto longList = [](std::vector<std::pair<std::string, std::string>> children) {
        return [children] { return rootOf({groupOf("a", children), groupOf("b", {{"y", "v"}})}); };
    };
    auto changed = [](std::vector<std::pair<std::string, std::string>> children, auto edit) {
        edit(children);
        return children;
    };
    const auto list = numbered("r", 40);
    const std::vector<Case> cases = {
        {"the other side removed, added and changed children", longList(list),
         longList(changed(list,
                          [](auto& c) {
                              c.erase(c.begin() + 3);
                              c.insert(c.begin() + 10, {"n1", "new"});
                              c[20].second = "changed";
                              c.push_back({"n2", "new"});
                          })),
         longList(list)},
        {"both sides added children", longList(list),
         longList(changed(list, [](auto& c) { c.insert(c.begin() + 5, {"n1", "theirs"}); })),
         longList(changed(list, [](auto& c) { c.insert(c.begin() + 30, {"m1", "mine"}); }))},
        {"the other side moved children within the list", longList(list),
         longList(changed(list,
                          [](auto& c) {
                              std::rotate(c.begin(), c.begin() + 1, c.begin() + 30);
                              std::swap(c[35], c[38]);
                          })),
         longList(list)},
        {"the other side moved a child to another list", longList(list),
         [list] {
             auto children = list;
             children.erase(children.begin() + 7);
             return rootOf({groupOf("a", children), groupOf("b", {{"y", "v"}, {"r7", "v"}})});
         },
         longList(list)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZKTreeItemPtr live = c.local();
        const auto itemsBefore = byId(*live);
        const ZKTreeItemPtr expected = mergeOnACopyAndApply(*live, *c.version(), *c.base());
        EXPECT_EQ(values(*live), values(*expected));
        for (const auto& [id, item] : byId(*live)) {
            if (const auto found = itemsBefore.find(id); found != itemsBefore.end()) {
                EXPECT_EQ(item, found->second) << id;
            }
            for (const auto& child : item->childItems())
                EXPECT_EQ(child->parent(), item) << child->ID();
        }
    }
}

std::string stored(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

// A list edited in any shape, with the live tree snapshotted before as every save does: the live
// tree must store what the merge in place stores, from its items and from its snapshot alike.
TEST(TreeChanges, ListEditsOfEveryShapeStoreWhatTheMergeInPlaceStores) {
    using Children = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::function<ZKTreeItemPtr()> base, version, local;
    };
    auto two = [](Children a, Children b) { return [a, b] { return rootOf({groupOf("a", a), groupOf("b", b)}); }; };
    auto edited = [](Children children, auto edit) {
        edit(children);
        return children;
    };
    const Children list = numbered("r", 20), y = {{"y", "v"}};
    const Children reversed = edited(list, [](Children& c) { std::reverse(c.begin(), c.end()); });
    const std::vector<Case> cases = {
        {"a list emptied", two(list, y), two({}, y), two(list, y)},
        {"an empty list filled", two({}, y), two(list, y), two({}, y)},
        {"a list emptied on one side and added to on the other", two(list, y), two({}, y),
         two(edited(list, [](Children& c) { c.push_back({"m1", "mine"}); }), y)},
        {"a child moved to another list and edited", two(list, y),
         two(edited(list, [](Children& c) { c.erase(c.begin() + 7); }), {{"y", "v"}, {"r7", "edited"}}),
         two(list, y)},
        {"a child moved within its list and edited", two(list, y),
         two(edited(list,
                    [](Children& c) {
                        c.push_back({c[3].first, "edited"});
                        c.erase(c.begin() + 3);
                    }),
             y),
         two(list, y)},
        {"children swapped between lists", two(list, y),
         two(edited(list, [](Children& c) { c[5] = {"y", "v"}; }), {{"r5", "v"}}), two(list, y)},
        {"a list reversed", two(list, y), two(reversed, y), two(list, y)},
        {"a list reversed on one side and edited on the other", two(list, y), two(reversed, y),
         two(edited(list, [](Children& c) { c[4].second = "mine"; }), y)},
        {"every child left for another list", two(list, y), two({}, edited(list, [](Children& c) { c.push_back({"y", "v"}); })),
         two(list, y)},
        {"a group moved into another with its children", two(list, y),
         [list, y] {
             ZKTreeItemPtr root = rootOf({groupOf("b", y)});
             EXPECT_TRUE(root->childWithId("b")->addChild(groupOf("a", list)));
             return root;
         },
         two(list, y)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZKTreeItemPtr live = c.local();
        (void)live->snapshot();
        const ZKTreeItemPtr expected = mergeOnACopyAndApply(*live, *c.version(), *c.base());
        EXPECT_EQ(values(*live), values(*expected));
        EXPECT_TRUE(stored(*live) == stored(*expected));
        EXPECT_TRUE(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes == stored(*live));
        for (const auto& [id, item] : byId(*live))
            for (const auto& child : item->childItems())
                EXPECT_EQ(child->parent(), item) << child->ID();
    }
}

// A child the other device moved out of a group it deleted stayed listed by that group: the group,
// out of the live tree but still held (a screen shows it), unlinked the child from its new parent
// with its next change of children.
TEST(TreeChanges, AGroupLeftOutOfTheTreeNoLongerListsTheChildThatMovedOut) {
    const auto base = [] { return rootOf({groupOf("a", {{"x", "p"}}), groupOf("b", {})}); };
    const ZKTreeItemPtr live = base();
    const ZKTreeItemPtr deleted = live->childWithId("a");
    mergeOnACopyAndApply(*live, *rootOf({groupOf("b", {{"x", "p"}})}), *base());
    ASSERT_EQ(values(*live), "root(b(x=p))");
    const ZKTreeItemPtr x = live->childWithId("b")->childWithId("x");
    EXPECT_EQ(deleted->totalChildsCount(), 0u);
    deleted->deleteAllChilds();
    EXPECT_EQ(x->parent(), live->childWithId("b").get());
    EXPECT_EQ(x->eventsNotifier(), live->childWithId("b").get());
}

// A server copy is outside input: it may hold one id in several places, each list changed its own
// way. The live tree must end as the merge in place leaves it (its snapshot storing what it holds).
TEST(TreeChanges, AServerCopyHoldingAnIdTwiceStoresWhatTheLiveTreeHolds) {
    struct Case {
        const char* name;
        std::function<ZKTreeItemPtr()> base, version;
    };
    const auto nested = [](std::shared_ptr<MergeItem> group, std::shared_ptr<MergeItem> inner) {
        group->addChild(inner);
        return group;
    };
    const std::vector<Case> cases = {
        {"the group whose list changed stands again in another group, listing others",
         [&] {
             return rootOf(
                 {nested(groupOf("p", {}), groupOf("x", {{"a", "1"}, {"b", "1"}})), groupOf("q", {})});
         },
         [&] {
             return rootOf({nested(groupOf("p", {}), groupOf("x", {{"a", "1"}, {"b", "1"}, {"c", "1"}})),
                            nested(groupOf("q", {}), groupOf("x", {{"d", "2"}, {"e", "2"}, {"f", "2"}}))});
         }},
        {"the same, the other one listed first",
         [&] {
             return rootOf(
                 {groupOf("q", {}), nested(groupOf("p", {}), groupOf("x", {{"a", "1"}, {"b", "1"}}))});
         },
         [&] {
             return rootOf({nested(groupOf("q", {}), groupOf("x", {{"d", "2"}, {"e", "2"}, {"f", "2"}})),
                            nested(groupOf("p", {}), groupOf("x", {{"a", "1"}, {"b", "1"}, {"c", "1"}}))});
         }},
        {"a child listed twice in the list that changed",
         [&] {
             return rootOf({groupOf("p", {{"a", "1"}, {"b", "1"}})});
         },
         [&] {
             return rootOf({groupOf("p", {{"a", "1"}, {"b", "2"}, {"a", "3"}})});
         }},
        {"a child listed again in a new group",
         [&] {
             return rootOf({groupOf("p", {{"a", "1"}, {"b", "1"}})});
         },
         [&] {
             return rootOf({groupOf("p", {{"a", "1"}, {"c", "1"}}), groupOf("n", {{"a", "2"}, {"b", "2"}})});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZKTreeItemPtr live = c.base();
        const ZKTreeItemPtr expected = mergeOnACopyAndApply(*live, *c.version(), *c.base());
        EXPECT_EQ(values(*live), values(*expected));
        EXPECT_EQ(stored(*live), stored(*expected));
    }
}

// A child kept in its place whose id stays but whose class the other device changed is another
// item: the live list must not keep the old one's node for it.
TEST(TreeChanges, AChildOfAnotherClassUnderTheSameIdStoresWhatTheLiveTreeHolds) {
    const auto withY = [](std::shared_ptr<MergeItem> y) {
        auto a = groupOf("a", {{"x", "1"}});
        a->addChild(std::move(y));
        a->addChild(mergeItem("z", Value("1")));
        return rootOf({a, groupOf("b", {})});
    };
    const auto other = [](Value value, std::shared_ptr<MergeItem> held) {
        auto y = ZKTreeItem::create<OtherMergeItem>();
        y->setID("y");
        y->setValue(std::move(value));
        y->setHeld(std::move(held));
        return y;
    };
    const auto base = [&] { return withY(mergeItem("y", Value("1"))); };
    const std::vector<std::pair<const char*, std::function<ZKTreeItemPtr()>>> versions = {
        {"the same value", [&] { return withY(other(Value("1"), nullptr)); }},
        {"another value", [&] { return withY(other(Value("2"), nullptr)); }},
        {"a held item", [&] { return withY(other(Value("1"), mergeItem("h", Value("3")))); }},
    };
    for (const auto& [name, version] : versions) {
        SCOPED_TRACE(name);
        const ZKTreeItemPtr live = base();
        const ZKTreeItemPtr expected = mergeOnACopyAndApply(*live, *version(), *base());
        EXPECT_EQ(stored(*live), stored(*expected));
        const auto y = [](const ZKTreeItemPtr& root) { return root->childWithId("a")->childWithId("y"); };
        EXPECT_EQ(&y(live)->zkClass(), &y(expected)->zkClass());
    }
}

} // namespace
