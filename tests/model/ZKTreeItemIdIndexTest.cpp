// Attacks on the tree's id index: handlers that change the tree during an add, repeats left by an
// unchecked load, rebuilds below the top of a tree, and changes of several children that keep it.

#include "model/ZKTreeItem.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "tests/model/support/TreeIdIndexCheck.h"
#include "tests/support/SeededRandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// How often each id occurs in the tree, for those that occur more than once.
std::map<std::string, int> repeatedIds(const ZKTreeItem& root) {
    std::map<std::string, int> count;
    for (const auto& item : root.allElementsArrayWithRoot(true))
        ++count[item->ID()];
    std::erase_if(count, [](const auto& entry) { return entry.second < 2; });
    return count;
}

// Makes a child anew from the collection's hook once its child "last" has gone, as the task list
// makes its default task, while the change that fired the hook is under way.
class KeepsLast : public RecordItem {
  public:
    explicit KeepsLast(Creation c) : RecordItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<KeepsLast>("KeepsLast", RecordItem::treeItemClass()).alwaysGroup().define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

  protected:
    void itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType type) override {
        RecordItem::itemChildsArrayWasModificatedWithType(type);
        if (isLoading() || making_ || childWithId("last") || childWithId("made")) return;
        making_ = true; // an add may renew the id "made", and fires this hook again
        addChild(record("made"));
        making_ = false;
    }

  private:
    bool making_ = false;
};

// Deletes the tree's item "doomed" from its collection's hook, while the change that fired the
// hook is under way.
class DropsDoomed : public RecordItem {
  public:
    explicit DropsDoomed(Creation c) : RecordItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<DropsDoomed>("DropsDoomed", RecordItem::treeItemClass()).alwaysGroup().define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

  protected:
    void itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType type) override {
        RecordItem::itemChildsArrayWasModificatedWithType(type);
        if (!isLoading()) rootItem()->deleteItemWithID("doomed");
    }
};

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

// The add checked the ids again after its will-event only when the tree had changed: a handler
// that renamed the item being added to an id of the tree, or added below it an item with such an
// id, changed only the item, and the id ended in two places.
TEST(ZKTreeItemIdIndex, AWillHandlerThatChangesTheAddedItemLeavesNoRepeat) {
    const struct {
        const char* name;
        const char* added;
        void (*change)(ZKTreeItem& added);
    } cases[] = {
        {"renamed to a taken id", "n", [](ZKTreeItem& added) { added.setID("b"); }},
        {"a group renamed to a taken id", "n(m)", [](ZKTreeItem& added) { added.setID("b"); }},
        {"an item of a taken id added below it", "n(m)",
         [](ZKTreeItem& added) { added.addChild(record("b")); }},
        {"an item below it renamed to a taken id", "n(m)",
         [](ZKTreeItem& added) { added.childWithId("m")->setID("a"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = tree("root(a,g(b))");
        EXPECT_TRUE(root->addChild(tree("c"))); // builds the index
        auto added = tree(c.added);
        RecordingNotifier notifier;
        bool changed = false;
        notifier.onCall = [&](const std::string& call) {
            if (changed || call.rfind("will ", 0) != 0) return;
            changed = true;
            c.change(*added);
        };
        root->setEventsNotifier(&notifier);
        EXPECT_TRUE(root->addChild(added));
        root->setEventsNotifier(nullptr);
        EXPECT_TRUE(changed);
        EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
        EXPECT_EQ(treeIdIndexFaults(*root), "");
    }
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
        if (std::string(c.change) == "delete") {
            EXPECT_TRUE(root->deleteChild(root->childWithId("a").get()));
        }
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

// A splice that took a subtree out and one of its items in ran the former parent's hook while the
// subtree still counted as the tree's: the hook's add listed its new child in the tree's index,
// though it lay in the subtree that left, and a later add of that id had it renewed.
TEST(ZKTreeItemIdIndex, AnAddByAHookInASubtreeLeavingWithASpliceIsNotListed) {
    auto root = tree("root(p(o),q)");
    auto keeper = ZKTreeItem::create<KeepsLast>();
    keeper->setID("k");
    EXPECT_TRUE(keeper->addChild(record("last")));
    EXPECT_TRUE(root->childWithId("p")->addChild(keeper));
    ASSERT_EQ(maskedFreshIds(*root), "root(p(o,k(last)),q)");
    root->indexTreeIds();
    auto leaving = root->childWithId("p");
    root->spliceChildItems({leaving}, {{1, keeper->childWithId("last")}});
    EXPECT_EQ(maskedFreshIds(*leaving), "p(o,k(made))");
    EXPECT_EQ(maskedFreshIds(*root), "root(q,last)");
    auto added = record("made");
    EXPECT_TRUE(root->addChild(added));
    EXPECT_EQ(added->ID(), "made");
    EXPECT_EQ(treeIdIndexFaults(*root), "");
}

// An add or a splice holds the index while the collection's hooks run; a hook that deleted an item
// of the tree left it listed there, freed, and listing a subtree large enough to grow the index
// read it.
TEST(ZKTreeItemIdIndex, AnItemAHookDeletesWhileAChangeHoldsTheIndexIsNotReadAfterwards) {
    for (const std::string change : {"add", "splice"}) {
        SCOPED_TRACE(change);
        auto root = tree("root(doomed,x)");
        auto dropper = ZKTreeItem::create<DropsDoomed>();
        dropper->setID("g");
        EXPECT_TRUE(root->addChild(dropper));
        root->indexTreeIds();
        auto joining = record("s");
        joining->setIsGroup(true);
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(joining->addChild(record("n" + std::to_string(i))));
        if (change == "add")
            EXPECT_TRUE(dropper->addChild(joining));
        else
            dropper->spliceChildItems({}, {{0, joining}});
        EXPECT_EQ(root->childWithId("doomed"), nullptr);
        EXPECT_EQ(treeIdIndexFaults(*root), "");
        auto back = record("doomed");
        EXPECT_TRUE(root->addChild(back));
        EXPECT_EQ(back->ID(), "doomed");
        EXPECT_EQ(repeatedIds(*root), (std::map<std::string, int>{}));
    }
}

// Adds (several at once, while loading), deletions of several children and splices that take
// items out, bring new subtrees, earlier removed items and items from elsewhere in the tree, some
// lists making a child from their hook: after each, the index finds every item of the tree under
// its id and lists nothing else.
TEST(ZKTreeItemIdIndex, StaysExactThroughRandomChangesOfSeveralChildren) {
    SeededRandom random("tree id index");
    for (int run = 0; run < 25; ++run) {
        auto root = tree("root(a(b,c),d(e(f,g)),h)");
        std::vector<ZKTreeItemPtr> removed;
        // A few ids, so that adds bring ids the tree holds or held.
        const auto id = [&] { return "i" + std::to_string(random.below(40)); };
        const auto detached = [&]() -> ZKTreeItemPtr {
            if (!removed.empty() && random.chance(25)) {
                if (auto back = removed[random.below(removed.size())]; !back->parent()) return back;
            }
            ZKTreeItemPtr item = random.chance(30) ? ZKTreeItemPtr(ZKTreeItem::create<KeepsLast>()) : record(id());
            item->setID(id());
            item->setIsGroup(true);
            for (std::size_t i = 0, n = random.below(3); i < n; ++i)
                item->addChild(record(id()));
            return item;
        };
        for (int step = 0; step < 60; ++step) {
            root->validate(true); // each step starts from unique ids, mostly indexed
            if (random.chance(80)) root->indexTreeIds();
            const ZKTreeItemArray all = root->allElementsArrayWithRoot(true);
            ZKTreeItemArray groups;
            std::copy_if(all.begin(), all.end(), std::back_inserter(groups), [](const auto& item) { return item->isGroup(); });
            const ZKTreeItemPtr group = groups[random.below(groups.size())];
            const ZKTreeItemArray children = group->childItems();
            ZKTreeItemArray out;
            for (const auto& child : children)
                if (random.chance(35)) out.push_back(child);
            const std::size_t change = random.below(5);
            SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(step) + " change " +
                         std::to_string(change));
            switch (change) {
            case 0: { // a splice
                std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added;
                std::size_t at = 0;
                for (std::size_t i = 0, n = random.below(3); i < n; ++i) {
                    ZKTreeItemPtr joining;
                    if (const auto kind = random.below(3); kind == 0 && !out.empty())
                        joining = out[random.below(out.size())]; // moved within the list
                    else if (auto other = all[random.below(all.size())]; kind == 1 && other != root &&
                             other != group && !other->isParentForItem(group.get()))
                        joining = other; // from elsewhere in the tree
                    else
                        joining = detached();
                    const bool stays = joining->parent() == group.get() &&
                                       std::find(out.begin(), out.end(), joining) == out.end();
                    if (stays || std::any_of(added.begin(), added.end(),
                                             [&](const auto& entry) { return entry.second == joining; }))
                        continue;
                    at = std::min(at + random.below(2), children.size() - out.size() + added.size());
                    added.emplace_back(at++, joining);
                }
                removed.insert(removed.end(), out.begin(), out.end());
                group->spliceChildItems(out, std::move(added));
                break;
            }
            case 1:
                removed.insert(removed.end(), out.begin(), out.end());
                group->deleteChildsArray(out);
                break;
            case 2: {
                ZKTreeItemArray items;
                std::vector<std::size_t> positions;
                for (std::size_t i = 0, n = 1 + random.below(3); i < n; ++i)
                    if (auto item = detached(); std::find(items.begin(), items.end(), item) == items.end()) {
                        items.push_back(item);
                        positions.push_back(random.below(children.size() + 2));
                    }
                group->addChildsArrayAtIndexesArray(items, positions);
                break;
            }
            case 3:
                if (!children.empty()) group->addChildsArrayAfterItemWithID({detached()}, children[0]->ID());
                break;
            case 4: // a load
                root->beginLoading();
                for (std::size_t i = 0, n = 1 + random.below(4); i < n; ++i)
                    groups[random.below(groups.size())]->addChild(detached(), random.below(5));
                root->endLoading();
                break;
            }
            ASSERT_EQ(treeIdIndexFaults(*root), "");
        }
    }
}

} // namespace
