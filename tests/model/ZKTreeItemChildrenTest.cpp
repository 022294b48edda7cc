/*
 * Exercises a tree item's child handling: adding with refusals and renewed ids, hidden children,
 * deleting, replacing, sorting, id lists, rebuilding and the steps of a three-way merge. Trees are
 * built from shape strings such as "root(a,b(c))" and rendered back to the same notation, so
 * structure is compared as text and identity by pointer. A recorder attached to the root collects
 * "will" and "did" calls, which reach it from nested groups too. Table tests build a new tree for
 * each case, so no case sees what an earlier one changed.
 */
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

using Calls = std::vector<std::string>;

// A tree whose root reports to a recorder.
struct Observed {
    // The recorder is attached after the shape is built, so calls start empty and a test sees just
    // the events of its own steps.
    explicit Observed(const std::string& shape) : root(tree(shape)) { root->setEventsNotifier(&notifier); }
    // Detached before the members go: a test may still hold the root through a shared pointer, and
    // that root would otherwise keep the address of a destroyed recorder.
    ~Observed() { root->setEventsNotifier(nullptr); }
    // Searches the whole depth, so "c" in "root(a,b(c))" is found. The root itself is not found
    // this way.
    ZKTreeItemPtr child(const std::string& id) const { return root->childWithId(id, true); }

    // Declared before the root, so it is constructed earlier and destroyed later than the
    // Observed's own reference to the tree that reports to it.
    RecordingNotifier notifier;
    ZKTreeItemPtr root;
};

// canAddChild answers what addChild does, silently and changing nothing.
TEST(ZKTreeItemChildren, AddRefusalsTable) {
    using Pick = std::function<ZKTreeItemPtr(Observed&)>;
    // Cases hold functions instead of items because each case gets its own tree; the items can be
    // picked only once that tree exists.
    const Pick root = [](Observed& t) { return t.root; };
    const auto child = [](const char* id) { return [id](Observed& t) { return t.child(id); }; };
    // Makes a record outside the tree, so it has no parent even when its id equals that of a
    // child, as "a" does in the third case.
    const auto fresh = [](const char* id) { return [id](Observed&) -> ZKTreeItemPtr { return record(id); }; };
    struct Case {
        const char* name;
        Pick receiver, added;
        // Three outcomes share this field: null for an accepted item, an empty string for a
        // refusal that logs nothing (the null item), and other text for the one line that must be
        // logged.
        const char* warning; // none: taken
    };
    const std::vector<Case> cases = {
        {"into a non-group", child("a"), fresh("n"), "WARNING::Try to add child into item instead of group"},
        {"the same child twice", root, child("a"), "WARNING::NewChild is already child of this item"},
        {"another item with a child's id", root, fresh("a"), "WARNING::NewChild is already child of this item"},
        {"the item itself", root, root, "WARNING::NewChild is parent of self"},
        {"an ancestor", child("b"), root, "WARNING::NewChild is parent of self"},
        {"an item still in another parent", root, child("c"), "WARNING::NewChild still has a parent"},
        {"none", root, [](Observed&) { return ZKTreeItemPtr(); }, ""},
        {"a new item", child("b"), fresh("n"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observed t("root(a,b(c))");
        LogCapture log;
        const ZKTreeItemPtr receiver = c.receiver(t), added = c.added(t);
        // Tests the pointer and not the text: the empty string is non-null and so still means a
        // refusal.
        EXPECT_EQ(receiver->canAddChild(added.get()), !c.warning);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_TRUE(t.notifier.calls.empty());
        EXPECT_EQ(receiver->addChild(added), !c.warning);
        // An accepted add has changed the tree and raised events, so the checks below, that
        // nothing moved, hold for refusals alone.
        if (!c.warning) continue;
        EXPECT_EQ(render(*t.root), "root(a,b(c))");
        EXPECT_TRUE(t.notifier.calls.empty());
        // Looks at the first character: an empty warning expects no line at all, not one empty
        // line.
        EXPECT_EQ(log.lines, *c.warning ? Calls{c.warning} : Calls{});
    }
}

TEST(ZKTreeItemChildren, GroupFlagLetsAnEmptyItemAcceptChildren) {
    auto item = record("a");
    // A record without children or group flag counts as a leaf and refuses children.
    EXPECT_FALSE(item->addChild(record("x")));
    item->setIsGroup(true);
    EXPECT_TRUE(item->addChild(record("x")));
    item->setIsGroup(false);
    EXPECT_TRUE(item->isGroup()); // it has a child
}

TEST(ZKTreeItemChildren, AddRaisesEventsAroundTheInsertionAndAppendsBeyondTheEnd) {
    Observed t("root(a,b)");
    auto x = record("x");
    x->setNeedsReloading(false);
    // Runs as each call is recorded, which fixes the order: at "will" the item has no parent yet,
    // at "did" it already names the root.
    t.notifier.onCall = [&](const std::string& call) {
        EXPECT_EQ(x->parent(), call.starts_with("will") ? nullptr : t.root.get()) << call;
    };
    // 100 lies far beyond the two children, so the item goes to the end instead of being refused.
    EXPECT_TRUE(t.root->addChild(x, 100));
    EXPECT_EQ(render(*t.root), "root(a,b,x)");
    EXPECT_EQ(t.notifier.calls, (Calls{"will 0 x in root", "did 0 x in root"}));
    EXPECT_TRUE(t.root->modified());
    // A child reports to its parent, and the root to the recorder. This chain carries the events
    // of nested groups up to the recorder.
    EXPECT_EQ(x->eventsNotifier(), t.root.get());
}

// An add used to check only the added subtree, so r(c(x)) plus b(x) held "x" in two parents: a
// read-back renamed one, a merge renamed the other, and b ended with two records where it had one.
TEST(ZKTreeItemChildren, AddGivesTheAddedItemsFreshIdsWhereTheTreeHoldsThemTable) {
    struct Case {
        const char* name;
        const char* tree;
        const char* into;
        std::size_t at;
        const char* added;
        const char* expected; // fresh ids as "*"
        // The added subtree's item "w" takes this id once built (a subtree is built without repeats).
        const char* renameW = nullptr;
    };
    const std::vector<Case> cases = {
        {"a grandchild repeats a cousin", "root(c(x))", "root", 1, "b(x)", "root(c(x),b(*))"},
        {"added before the item that holds it", "root(c(x))", "root", 0, "b(x)", "root(b(*),c(x))"},
        {"the added item's own id is deeper in the tree", "root(c(x))", "root", 1, "x", "root(c(x),*)"},
        {"into a nested group", "root(c(x),d(y))", "d", 1, "b(x,y)", "root(c(x),d(y,b(*,*)))"},
        {"the top's id", "root(c(x))", "c", 1, "b(root)", "root(c(x,b(*)))"},
        {"an id repeated inside the added subtree", "root(c)", "root", 1, "b(z,q(w))", "root(c,b(z,q(*)))", "z"},
        {"nothing taken", "root(c(x))", "root", 1, "b(y)", "root(c(x),b(y))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observed t(c.tree);
        auto added = tree(c.added);
        // Renaming after the build makes the repeat that a shape cannot express: "b(z,q(w))"
        // becomes b(z,q(z)). The add keeps the outer z and renews the inner one, giving b(z,q(*)).
        if (c.renameW) added->childWithId("w", true)->setID(c.renameW);
        // The lookup of children leaves out the root, so a case that adds into the root has to be
        // matched by the root's own id.
        const ZKTreeItemPtr into = t.root->ID() == c.into ? t.root : t.child(c.into);
        EXPECT_TRUE(into->addChild(added, c.at));
        EXPECT_EQ(maskedFreshIds(*t.root), c.expected);
        std::set<std::string> seen;
        for (const auto& item : t.root->allElementsArrayWithRoot(true)) {
            EXPECT_TRUE(seen.insert(item->ID()).second) << item->ID() << " twice";
            // The root has no parent to ask. Every other item must be found by its parent under
            // its present id, so a renewed id has to reach the parent's lookup as well.
            if (item->parent()) {
                EXPECT_EQ(item->parent()->childWithId(item->ID()), item);
            }
        }
        // Renewed before the add is announced: the events name the final ids only.
        EXPECT_EQ(t.notifier.calls, (Calls{"will 0 " + added->ID() + " in " + c.into,
                                           "did 0 " + added->ID() + " in " + c.into}));
    }
}

// The tree's id index follows adds and deletions, and is built again after anything else.
TEST(ZKTreeItemChildren, IdsLeftByDeletionsAndRenamesAreFreeForLaterAdds) {
    auto root = tree("root(c(x),d)");
    const auto d = root->childWithId("d");
    // d was built without children, so it needs the flag before it can take any.
    d->setIsGroup(true);
    EXPECT_TRUE(d->addChild(tree("y")));
    // Frees "x": the new x added to d next keeps its id instead of getting a fresh one.
    EXPECT_TRUE(root->childWithId("c")->deleteChild(root->childWithId("x", true).get()));
    EXPECT_TRUE(d->addChild(tree("x")));
    // A rename frees one id and takes another. The next y therefore keeps its id, while the z
    // inside e(z) meets the renamed item and is renewed.
    root->childWithId("y", true)->setID("z");
    EXPECT_TRUE(root->addChild(tree("y")));
    EXPECT_TRUE(root->addChild(tree("e(z)")));
    EXPECT_EQ(maskedFreshIds(*root), "root(c,d(z,x),y,e(*))");
    // A group that leaves keeps no index of its own tree: adds inside it see the tree it joins.
    auto moved = root->childWithId("d");
    // d leaves with z and x, so both ids are free in the remaining tree.
    EXPECT_TRUE(root->deleteChild(moved.get()));
    // The detached group has no y of its own, so this y keeps its id for now. It is renewed when
    // the group joins e, because the root holds a y by then.
    EXPECT_TRUE(moved->addChild(tree("y")));
    EXPECT_TRUE(root->childWithId("e")->addChild(moved));
    // c is a child of the root, not of this group. The fresh id shows that an add deep inside
    // checks the whole joined tree.
    EXPECT_TRUE(moved->addChild(tree("c")));
    EXPECT_EQ(maskedFreshIds(*root), "root(c,y,e(*,d(z,x,*,*)))");
}

// Adds and deletions of several children and splices dropped the tree's id index, so the next add
// walked the whole tree to build it again. It is kept through them, and stays exact: an id that left is free
// again for later adds, an id that joined is taken.
TEST(ZKTreeItemChildren, IdIndexFollowsListDeletionsAndSplicesTable) {
    using Added = std::vector<std::pair<std::size_t, ZKTreeItemPtr>>;
    struct Case {
        const char* name;
        std::function<void(ZKTreeItem& root)> change;
        bool kept;
        const char* afterAdds; // after adding x, y, q and c to a new group, fresh ids masked
    };
    const Case cases[] = {
        {"adding several at positions",
         [](ZKTreeItem& root) {
             root.addChildsArrayAtIndexesArray({tree("w(q)"), tree("v")}, {1, 2});
         },
         true, "root(c(x),w(q),v,d(y),e,g(*,*,*,*))"},
        {"deleting several",
         [](ZKTreeItem& root) {
             root.deleteChildsArray({root.childWithId("c"), root.childWithId("e")});
         },
         true, "root(d(y),g(x,*,q,c))"},
        {"splicing one out and a subtree in",
         [](ZKTreeItem& root) {
             root.spliceChildItems({root.childWithId("c")}, Added{{1, tree("w(q)")}});
         },
         true, "root(d(y),w(q),e,g(x,*,*,c))"},
        {"moving a child within the list",
         [](ZKTreeItem& root) {
             root.spliceChildItems({root.childWithId("d")}, Added{{0, root.childWithId("d")}});
         },
         true, "root(d(y),c(x),e,g(*,*,q,*))"},
        // The tree then holds x twice until the check renames one: the index is built again.
        {"splicing in an id the tree holds",
         [](ZKTreeItem& root) {
             root.spliceChildItems({}, Added{{3, tree("x")}});
         },
         false, "root(c(x),d(y),e,*,g(*,*,q,*))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = tree("root(c(x),d(y),e)");
        root->setIsGroup(true);
        // Builds the index up front, so the check after the change tells whether that change kept
        // it.
        root->indexTreeIds();
        c.change(*root);
        // Checked before the next add, since that add may build a dropped index again and hide the
        // difference.
        EXPECT_EQ(root->isTreeIndexed(), c.kept);
        auto group = tree("g");
        group->setIsGroup(true);
        // The empty group joins first, so that each add into it is checked against the ids of the
        // whole tree.
        EXPECT_TRUE(root->addChild(group));
        // y stays in the tree in every case, x and c leave in two of them, and q joins in two. An
        // index that missed a departure would renew a free id; one that missed an arrival would
        // let a repeat in.
        for (const char* id : {"x", "y", "q", "c"})
            EXPECT_TRUE(group->addChild(tree(id)));
        EXPECT_EQ(maskedFreshIds(*root), c.afterAdds);
    }
}

// With B hidden, C has index 1 among the visible children and 2 among all of them. The two
// families of methods must not be mixed, because the same number can name different children.
TEST(ZKTreeItemChildren, HiddenChildrenAreSkippedByTheVisibleFamily) {
    auto root = tree("root(A,B,C)");
    auto b = root->childWithId("B"), c = root->childWithId("C");
    b->setIsHidden(true);
    EXPECT_EQ(root->childsCount(), 2u);
    EXPECT_EQ(root->totalChildsCount(), 3u);
    EXPECT_EQ(root->childAtIndex(1), c);
    EXPECT_EQ(root->childAtIndex(2), nullptr);
    EXPECT_EQ(root->indexOfChild(b.get()), ZKNotFound);
    EXPECT_EQ(root->indexOfChild(record("A").get()), ZKNotFound); // not that very child
    EXPECT_EQ(root->indexOfChildWithID("C"), 1u);
    EXPECT_EQ(root->indexOfChildWithID("B"), ZKNotFound);
    EXPECT_EQ(root->indexOfChildWithID(""), ZKNotFound);
    EXPECT_EQ(root->totalIndexOfChild(c.get()), 2u);
    EXPECT_EQ(ids(root->visibleChildItems()), "A,C");
    // Index 1 counts visible children, so C is deleted and not the hidden B, which stands at 1 in
    // the full list. The "~" in the rendered text marks a hidden item.
    EXPECT_TRUE(root->deleteChildAtIndex(1));
    EXPECT_EQ(render(*root), "root(A,B~)");
    b->setIsHidden(false);
    EXPECT_EQ(root->indexOfChild(b.get()), 1u);
}

// The deep count is a, b and d: c is hidden, and e lies under the collapsed d.
TEST(ZKTreeItemChildren, VisibleCountWithDeepCountsExpandedGroups) {
    auto root = tree("root(a(b,c),d(e))");
    root->childWithId("d")->setIsExpanded(false);
    root->childWithId("c", true)->setIsHidden(true);
    EXPECT_EQ(root->visibleChildsCount(false), 2u);
    EXPECT_EQ(root->visibleChildsCount(true), 3u);
}

TEST(ZKTreeItemChildren, BatchAddAtIndexesIsOneArrayEventPair) {
    Observed t("root(A,B,C)");
    auto x = record("X"), y = record("Y");
    // The indexes are positions in the finished list, whatever order they come in. Y at 0 gives
    // Y,A,B,C, then X at 3 gives Y,A,B,X,C; inserting X first would leave it behind C. The events
    // still name the items in the order given.
    t.root->addChildsArrayAtIndexesArray({x, y}, {3, 0});
    EXPECT_EQ(render(*t.root), "root(Y,A,B,X,C)");
    EXPECT_EQ(t.notifier.calls, (Calls{"willArray 0 root [X,Y]", "didArray 0 root [X,Y]"}));
    EXPECT_FALSE(t.root->isLoading());
    EXPECT_FALSE(x->isLoading());
    EXPECT_TRUE(t.root->modified());
    // Each item needs its index: one item with no indexes is refused with an exception.
    EXPECT_THROW(t.root->addChildsArrayAtIndexesArray({record("Z")}, {}), std::invalid_argument);
}

TEST(ZKTreeItemChildren, BatchAddAfterAnIdTable) {
    struct Case {
        const char* name;
        const char* anchor;
        bool hideA;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"after the anchor", "B", false, "root(A,B,X,Y,C)"},
        {"unknown anchor: at the front", "Q", false, "root(X,Y,A,B,C)"},
        // The anchor's position counts hidden children, so the items land right after it.
        {"hidden child before the anchor", "B", true, "root(A~,B,X,Y,C)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = tree("root(A,B,C)");
        // With A hidden, B is at 1 among all children but at 0 among the visible ones. Counting
        // from 0 would put X and Y in front of B.
        root->childWithId("A")->setIsHidden(c.hideA);
        root->addChildsArrayAfterItemWithID({record("X"), record("Y")}, c.anchor);
        EXPECT_EQ(render(*root), c.expected);
    }
}

TEST(ZKTreeItemChildren, DeletingOneByOneOrAsAnArray) {
    Observed t("root(a,b,c)");
    LogCapture log;
    // Children go one at a time from the front, each with its own event pair, unlike the array
    // deletion below, which raises a single pair for all three.
    t.root->deleteAllChilds();
    EXPECT_EQ(render(*t.root), "root");
    EXPECT_EQ(t.notifier.calls, (Calls{"will 1 a in root", "did 1 a in root", "will 1 b in root",
                                       "did 1 b in root", "will 1 c in root", "did 1 c in root"}));
    // The line gives level 1, that of a direct child. An item without a parent has level 0, so the
    // text describes a as it stood in the tree.
    EXPECT_EQ(log.lines.front(), "TREEITEM::Deleted from model Item \"ID = a, level =   1\"");

    Observed u("root(a,b,c)");
    // Keeps a alive after its removal, so that its cleared parent and notifier can be read.
    auto a = u.child("a");
    u.root->deleteChildsArray(u.root->childItems());
    EXPECT_EQ(render(*u.root), "root");
    EXPECT_EQ(u.notifier.calls, (Calls{"willArray 1 root [a,b,c]", "didArray 1 root [a,b,c]"}));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->eventsNotifier(), nullptr);
}

TEST(ZKTreeItemChildren, DeletionRefusalsAndLookupsById) {
    auto root = tree("root(a(b),c)");
    auto other = tree("other(x)");
    // An item that merely shares a child's id is not that child.
    EXPECT_FALSE(root->deleteChild(record("c").get()));
    EXPECT_FALSE(root->deleteChild(nullptr));
    // Neither item is a child of root: one merely shares an id, the other belongs to another tree.
    // Both trees must stay as they were.
    root->deleteChildsArray({record("c"), other->childWithId("x")});
    EXPECT_EQ(render(*root), "root(a(b),c)");
    EXPECT_EQ(other->childWithId("x")->parent(), other.get());
    EXPECT_FALSE(root->deleteChildAtIndex(5));
    EXPECT_FALSE(root->deleteFromParent());

    EXPECT_TRUE(root->childWithId("a")->deleteItemWithID("a")); // its own id: deleted from its parent
    EXPECT_EQ(render(*root), "root(c)");
    EXPECT_FALSE(root->deleteItemWithID("nothing"));
    // Ids that match no child are passed over, and the others are still deleted.
    root->deleteChildsByIDSArray({"c", "nothing"});
    EXPECT_EQ(render(*root), "root");
}

TEST(ZKTreeItemChildren, DeletingSeveralChildrenRemovesExactlyThoseWhenSiblingsShareAnId) {
    // Regression: the collection removed the child indexed under the given one's id, so with two
    // siblings "a" the detached "first" stayed listed (no parent, no notifier) and "second" was
    // taken out while it still named the root as its parent.
    for (const char* deleted : {"first", "second"}) {
        SCOPED_TRACE(deleted);
        auto root = tree("root(a,a.2,b)");
        auto first = std::static_pointer_cast<RecordItem>(root->totalChildAtIndex(0));
        auto second = std::static_pointer_cast<RecordItem>(root->totalChildAtIndex(1));
        // The shape cannot repeat an id, so the second item is built as "a.2" and renamed to make
        // two siblings called "a".
        second->setID("a");
        // Different texts make the siblings unequal in value although they share an id.
        first->setText("first"), second->setText("second");
        const auto gone = std::string(deleted) == "first" ? first : second;
        const auto kept = gone == first ? second : first;
        root->deleteChildsArray({gone});
        // The rendered text is the same whichever "a" is left, so the pointer checks below decide
        // whether the right one was removed.
        EXPECT_EQ(render(*root), "root(a,b)");
        EXPECT_EQ(root->totalChildAtIndex(0), kept);
        // The id lookup must move on to the survivor, even when the deleted item was the one found
        // under "a" before.
        EXPECT_EQ(root->childWithId("a"), kept);
        EXPECT_EQ(kept->parent(), root.get());
        EXPECT_EQ(kept->eventsNotifier(), root.get());
        EXPECT_EQ(gone->parent(), nullptr);
    }
}

TEST(ZKTreeItemChildren, EveryDeleteOfOneChildRemovesThatChildAloneAmongEqualTwins) {
    // Regression: with two equal siblings of one id (a record stored twice) the single deletes took
    // both out of the list, and the twin still named the parent: once the parent was gone, level()
    // read freed memory.
    struct Case {
        const char* name;
        std::function<bool(const ZKTreeItemPtr& root, const ZKTreeItemPtr& child)> remove;
    };
    const Case cases[] = {
        {"deleteChild", [](const auto& root, const auto& child) { return root->deleteChild(child.get()); }},
        {"deleteChildAtIndex", [](const auto& root, const auto&) { return root->deleteChildAtIndex(0); }},
        {"deleteFromParent", [](const auto&, const auto& child) { return child->deleteFromParent(); }},
        {"deleteItem", [](const auto& root, const auto& child) { return root->deleteItem(child.get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKTreeItemPtr root = tree("root(a,a.2,b)");
        const ZKTreeItemPtr first = root->totalChildAtIndex(0), twin = root->totalChildAtIndex(1);
        twin->setID("a");
        // The premise of the test: the twins are equal in value, so a removal that compared values
        // would take both. Just the pointer tells them apart.
        ASSERT_TRUE(first->isEqual(*twin));
        EXPECT_TRUE(c.remove(root, first));
        EXPECT_EQ(render(*root), "root(a,b)");
        EXPECT_EQ(root->totalChildAtIndex(0), twin);
        EXPECT_EQ(root->childWithId("a"), twin);
        EXPECT_EQ(first->parent(), nullptr);
        EXPECT_EQ(twin->parent(), root.get());
        // Drops the test's reference to the parent. A level of 0 afterwards shows that the twin no
        // longer refers to it.
        root.reset();
        EXPECT_EQ(twin->level(), 0u);
    }
}

TEST(ZKTreeItemChildren, DeletingSeveralChildrenAnnouncesOnlyTheChildrenRemoved) {
    // Regression: the deletion events named every item given, so an item of another parent, or a
    // stranger sharing a child's id, was announced as deleted from this parent while it stayed;
    // a child given twice was announced twice.
    Observed u("root(a,b,c)");
    auto other = tree("other(x)");
    // Of the four entries just a is a child of this root, and it is given twice. It is removed and
    // announced once, in a list of one.
    u.root->deleteChildsArray({record("c"), other->childWithId("x"), u.child("a"), u.child("a")});
    EXPECT_EQ(render(*u.root), "root(b,c)");
    EXPECT_EQ(u.notifier.calls, (Calls{"willArray 1 root [a]", "didArray 1 root [a]"}));
    u.notifier.calls.clear();
    // When no given item is a child, the event pair is left out altogether instead of being raised
    // with an empty list.
    u.root->deleteChildsArray({record("c")});
    EXPECT_EQ(u.notifier.calls, Calls{});
}

// childWithId looks at direct children unless told to go deep, and leaves out the receiver.
// itemByID searches the whole tree with the receiver included, and an empty id matches nothing.
TEST(ZKTreeItemChildren, FindingByIdTable) {
    auto root = tree("root(a(b,c(d)),e)");
    EXPECT_EQ(root->childWithId("e")->ID(), "e");
    EXPECT_EQ(root->childWithId("d"), nullptr);
    EXPECT_EQ(root->childWithId("d", true)->ID(), "d");
    EXPECT_EQ(root->childWithId("root", true), nullptr);
    EXPECT_EQ(root->itemByID("root"), root);
    EXPECT_EQ(root->itemByID("d")->ID(), "d");
    EXPECT_EQ(root->itemByID(""), nullptr);
    EXPECT_TRUE(root->isParentForItem(root->itemByID("d").get()));
    EXPECT_FALSE(root->isParentForItem(root.get()));
    EXPECT_FALSE(root->childWithId("e")->isParentForItem(root->itemByID("d").get()));
    EXPECT_EQ(ZKTreeItem::itemFromArrayWithId(root->childItems(), "e")->ID(), "e");
}

// The comparison includes order: the same children reversed count as a new list and raise one
// pair, in which root is both the item and the parent.
TEST(ZKTreeItemChildren, ReplacingChildrenRaisesNothingForTheSameList) {
    Observed t("root(a,b)");
    t.root->setChildItems(t.root->childItems());
    EXPECT_TRUE(t.notifier.calls.empty());
    auto a = t.child("a");
    auto reversed = t.root->childItems();
    std::reverse(reversed.begin(), reversed.end());
    t.root->setChildItems(reversed);
    EXPECT_EQ(render(*t.root), "root(b,a)");
    EXPECT_EQ(t.notifier.calls, (Calls{"will 5 root in root", "did 5 root in root"}));
    t.root->setChildItems({record("n")});
    // Children missing from the new list are detached, which is why a has no parent below.
    EXPECT_EQ(render(*t.root), "root(n)");
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(ZKTreeItemChildren, SortingAndMovingReportReordering) {
    Observed t("root(c,a,b)");
    // A null comparator leaves the order alone and raises nothing.
    t.root->sortChildsUsingComparator(nullptr);
    EXPECT_TRUE(t.notifier.calls.empty());
    t.root->sortChildsUsingComparator(
        [](const ZKTreeItem& x, const ZKTreeItem& y) { return x.compare(y) < 0; });
    EXPECT_EQ(render(*t.root), "root(a,b,c)");
    EXPECT_EQ(t.notifier.calls, (Calls{"will 4 root in root", "did 4 root in root"}));
    t.notifier.calls.clear();
    // a is already first, so the move succeeds without an event. The result says that the child
    // was found, not that something changed.
    EXPECT_TRUE(t.root->moveChildToIndex("a", 0));
    EXPECT_TRUE(t.notifier.calls.empty());
    // Three is one past the last index of a,b,c and means the end, so a lands behind c.
    EXPECT_TRUE(t.root->moveChildToIndex("a", 3));
    EXPECT_EQ(render(*t.root), "root(b,c,a)");
    EXPECT_FALSE(t.root->moveChildToIndex("nothing", 0));
}

TEST(ZKTreeItemChildren, ChildIdListsAndRebuildingFromThem) {
    auto root = tree("root(a(b),c)");
    // Writes the id lists of the whole tree, not just the receiver's.
    root->configureChildsIdsArray();
    EXPECT_EQ(root->childIdsArray(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(root->childWithId("a")->childIdsArray(), (std::vector<std::string>{"b"}));
    // The id is already listed, so the list keeps one "a" in its place. The z added next is new
    // and is appended, though no child has that id: the call edits the list alone.
    root->addChildID("a");
    root->addChildID("z");
    EXPECT_EQ(root->childIdsArray(), (std::vector<std::string>{"a", "c", "z"}));
    // A leaf's list is empty, not none, also once it gets a child.
    ZKTreeItemPtr leaf = root->childWithId("c");
    EXPECT_EQ(leaf->childIdsArray(), std::vector<std::string>{});
    EXPECT_FALSE(record("q")->childIdsArray());
    leaf->setIsGroup(true);
    EXPECT_TRUE(leaf->addChild(record("d")));
    EXPECT_EQ(leaf->childIdsArray(), std::vector<std::string>{});
    // Lists gone stale below lists that are set are written again at every depth, longer or shorter.
    ZKTreeItemPtr b = root->itemByID("b");
    b->setIsGroup(true);
    EXPECT_TRUE(b->addChild(record("e")));
    // Root's list loses the z that no child backs, while the lists of b and leaf gain the children
    // added since.
    root->configureChildsIdsArray();
    EXPECT_EQ(root->childIdsArray(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b->childIdsArray(), std::vector<std::string>{"e"});
    EXPECT_EQ(leaf->childIdsArray(), std::vector<std::string>{"d"});
    // Setting no list differs from an empty list: the reader then gets an empty optional.
    leaf->setChildIdsArray(std::nullopt);
    EXPECT_FALSE(leaf->childIdsArray());

    // Rebuild: "missing" is not in the collection and is skipped; the order is the list's.
    ZKObjectWithIDsCollection all(ZKTreeItemArray{record("x"), record("y"), record("z")});
    auto target = tree("t(old)");
    target->setChildIdsArray(std::vector<std::string>{"z", "missing", "x"});
    all.objectByID("z")->setChildIdsArray(std::vector<std::string>{"y"});
    all.objectByID("z")->setIsGroup(true);
    // Follows the lists downwards: root's list names z and x, and z's own list brings in y, giving
    // t(z(y),x). The former child "old" is dropped.
    target->configureWithItemsCollection(all);
    EXPECT_EQ(render(*target), "t(z(y),x)");
    EXPECT_FALSE(target->isLoading());
}

TEST(ZKTreeItemChildren, ConfiguringFromAnItemReusesChildrenById) {
    auto target = tree("t(a,b,c)");
    auto b = target->childWithId("b");
    auto source = std::static_pointer_cast<RecordItem>(tree("s(c,b,n)"));
    std::static_pointer_cast<RecordItem>(source->childWithId("b"))->setText("new");
    // The target takes the source's own id and order too, hence "s(c,b,n)". a has no counterpart
    // and goes, b and c are matched by id, and n is created.
    target->configureWithItem(*source);
    EXPECT_EQ(render(*target), "s(c,b,n)");
    // The matched child is still the same object, so pointers held elsewhere stay valid and see
    // the new text.
    EXPECT_EQ(target->childWithId("b"), b);
    EXPECT_EQ(std::static_pointer_cast<RecordItem>(b)->text(), "new");
    // A new child is a separate object, so the source tree keeps its own n.
    EXPECT_NE(target->childWithId("n"), source->childWithId("n"));
    EXPECT_EQ(target->childWithId("n")->parent(), target.get());
}

TEST(ZKTreeItemChildren, ConfiguringFromAnItemRebuildsHeldItemsInPlace) {
    auto target = ZKTreeItem::create<HolderItem>(), source = ZKTreeItem::create<HolderItem>();
    auto held = record("h");
    target->setHeld(held);
    auto sourceHeld = record("h");
    sourceHeld->setText("from source");
    source->setHeld(sourceHeld);
    source->setNumber(42);
    // The held item is overwritten in place: its pointer stays the same and its text comes from
    // the source.
    target->configureWithItem(*source);
    EXPECT_EQ(target->held(), held);
    EXPECT_EQ(held->text(), "from source");
    EXPECT_EQ(target->number(), 42);

    // Without a held item of its own the target takes a copy.
    auto empty = ZKTreeItem::create<HolderItem>();
    empty->configureWithItem(*source);
    ASSERT_NE(empty->held(), nullptr);
    EXPECT_NE(empty->held(), sourceHeld);
    // The copy is owned by the target that took it, not by the source's holder.
    EXPECT_EQ(empty->held()->ownerObject(), empty.get());
}

} // namespace

namespace {

// The text of the record with that id in the tree, "-" for none.
std::string textOf(const ZKTreeItem& root, const std::string& id) {
    auto item = std::dynamic_pointer_cast<RecordItem>(root.itemByID(id));
    return item && item->text() ? *item->text() : "-";
}

} // namespace

TEST(ZKTreeItemChildren, DeletionsAcrossParentsAndByATestTable) {
    struct Case {
        const char* name;
        std::function<void(Observed&)> run;
        const char* expected;
        Calls calls;
    };
    // Keeps the order of the ids given, since the deletion raises its events in that order.
    const auto items = [](Observed& t, std::vector<const char*> ids) {
        ZKTreeItemArray list;
        for (const char* id : ids)
            list.push_back(t.child(id));
        return list;
    };
    // In the first case the list z,x,y starts with a child of b, so b's pair comes first and a's
    // pair then names x and y together.
    const std::vector<Case> cases = {
        {"each parent deletes its own, in the order the parents come",
         [&](Observed& t) { t.root->deleteChildsArrayWithDifferentParents(items(t, {"z", "x", "y"}), true); },
         "root(a,b)",
         {"willArray 1 b [z]", "didArray 1 b [z]", "willArray 1 a [x,y]", "didArray 1 a [x,y]"}},
        {"without the flag only the receiver's children",
         [&](Observed& t) { t.root->deleteChildsArrayWithDifferentParents(items(t, {"x", "b"}), false); },
         "root(a(x,y))",
         {"willArray 1 root [b]", "didArray 1 root [b]"}},
        {"failing children go, passing ones are searched",
         [](Observed& t) {
             t.root->deleteAllNotSatisfyingItems([](const ZKTreeItem& item) { return item.ID() != "y"; });
         },
         "root(a(x),b(z))",
         {"will 1 y in a", "did 1 y in a"}},
        {"a failing group goes whole, hidden children are not tested",
         [](Observed& t) {
             t.child("x")->setIsHidden(true);
             // Clears whatever hiding x has recorded, so that only the deletions are compared.
             t.notifier.calls.clear();
             // Only a passes the test. Inside it, y fails and goes while the hidden x is left
             // untested; b fails and goes with z, which gets no event of its own.
             t.root->deleteAllNotSatisfyingItems([](const ZKTreeItem& item) { return item.ID() == "a"; });
         },
         "root(a(x~))",
         {"will 1 y in a", "did 1 y in a", "will 1 b in root", "did 1 b in root"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observed t("root(a(x,y),b(z))");
        c.run(t);
        EXPECT_EQ(render(*t.root), c.expected);
        EXPECT_EQ(t.notifier.calls, c.calls);
    }
}

// The receiver is the base; each step changes only the target.
TEST(ZKTreeItemChildren, MergeStepsByHandTable) {
    struct Case {
        const char* name;
        const char* base;
        const char* version;
        const char* target;
        std::function<bool(ZKTreeItem&, ZKTreeItem*, ZKTreeItem*)> step;
        const char* expected; // the target, fresh ids as "*"
        std::size_t logged = 0; // lines "MERGING::New item ... added"
    };
    // These wrappers give the three steps one shape: the receiver is the base, then the other
    // version, then the target to change.
    const auto removals = [](ZKTreeItem& b, ZKTreeItem* v, ZKTreeItem* t) { return b.removeItemsRemovedInFrom(v, t); };
    const auto order = [](ZKTreeItem& b, ZKTreeItem* v, ZKTreeItem* t) { return b.mergeChildsOrderWithTo(v, t); };
    const auto copies = [](ZKTreeItem& b, ZKTreeItem* v, ZKTreeItem* t) { return b.copyNewChildsFromTo(v, t); };
    // A child counts as removed when the base has it and the version lacks it: r goes, while n,
    // unknown to the base, stays. A child counts as new when base and target both lack it: n is
    // copied, but t2 is already there. One line is logged for n(m), so the nested m is not logged
    // apart.
    const std::vector<Case> cases = {
        {"removed by the other side and still here", "b(a,r,s)", "v(a,s)", "t(a,r,s,n)", removals, "t(a,s,n)"},
        {"order of the other side", "b(a,b,c)", "v(c,a,b,x)", "t(a,b,c)", order, "t(c,a,b)"},
        {"new on the other side, copied deeply", "b(a)", "v(a,n(m),t2)", "t(a,t2)", copies, "t(a,t2,n(m))", 1},
        {"a copy whose id the target's tree holds is renewed", "b(a)", "v(a,n(m))", "t(a,k(m))", copies,
         "t(a,k(m),n(*))", 1},
        {"nothing for a missing version", "b(a)", "", "t(a)", removals, "t(a)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto base = tree(c.base), target = tree(c.target);
        // An empty shape stands for a missing version and is passed as a null pointer.
        auto version = *c.version ? tree(c.version) : nullptr;
        LogCapture log;
        EXPECT_EQ(c.step(*base, version.get(), target.get()), version != nullptr);
        // Runs inside the same log capture, so a call without a target must neither succeed nor
        // add to the count checked below.
        EXPECT_FALSE(c.step(*base, version.get(), nullptr));
        EXPECT_EQ(maskedFreshIds(*target), c.expected);
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& line) { return line.starts_with("MERGING::New item"); }),
                  c.logged);
    }
}

TEST(ZKTreeItemChildren, MergingCommonChildrenMergesEachOfThemAndTheFlagsFollowTheCopy) {
    auto base = tree("b(a,c)"), version = tree("v(a,c,n)"), target = tree("t(a,c)");
    // Gives a the text "theirs" in the version and "old" in base and target, so that the version
    // alone has changed it.
    for (auto* root : {&base, &version, &target})
        std::dynamic_pointer_cast<RecordItem>((*root)->childWithId("a"))->setText(root == &version ? "theirs" : "old");
    // c is changed in the target alone, so the merge must leave "mine" in place.
    std::dynamic_pointer_cast<RecordItem>(target->childWithId("c"))->setText("mine");
    EXPECT_TRUE(base->mergeChildsWithTo(version.get(), target.get()));
    EXPECT_EQ(textOf(*target, "a"), "theirs");
    EXPECT_EQ(textOf(*target, "c"), "mine");
    EXPECT_FALSE(target->childWithId("n")) << "new children are copyNewChildsFromTo's";
    EXPECT_FALSE(base->mergeChildsWithTo(nullptr, target.get()));

    // Set on the version's item before copying, to show that the copy carries the flag over.
    version->childWithId("n")->setModified(true);
    EXPECT_TRUE(base->copyNewChildsFromTo(version.get(), target.get()));
    EXPECT_TRUE(target->childWithId("n")->modified());
    EXPECT_NE(target->childWithId("n"), version->childWithId("n"));
}

TEST(ZKTreeItemChildren, FlatListsOfATree) {
    auto root = tree("root(a(x),b)");
    // The result follows the order given, and the item with an empty id is left out.
    EXPECT_EQ(ZKTreeItem::itemsArrayToIDsArray({root->childWithId("b"), record(""), root}),
              (std::vector<std::string>{"b", "root"}));
    const auto byID = root->itemsWithIDSDictionary();
    EXPECT_EQ(byID.size(), 4u);
    EXPECT_EQ(byID.at("x"), root->childWithId("x", true));
    EXPECT_EQ(byID.at("root"), root);

    // Writes the receiver's list and leaves a's unset, unlike configureChildsIdsArray, which goes
    // through all depths.
    root->calculateChildIdsArray();
    EXPECT_EQ(root->childIdsArray(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(root->childWithId("a")->childIdsArray()) << "the receiver's list alone";
}

TEST(ZKTreeItemChildren, RebuildingFromAFlatListTable) {
    struct Case {
        const char* name;
        // Child-id lists by item: "root:b,a" gives root the list [b, a].
        std::vector<std::pair<const char*, std::vector<std::string>>> lists;
        const char* expected;
    };
    // In the second case a takes x first and b, coming later, takes it over, so x never sits in
    // two parents. In the third, an item placed below itself would close a cycle, so root is
    // skipped both in its own list and in a's.
    const std::vector<Case> cases = {
        {"by the lists, ids the list lacks skipped", {{"root", {"b", "q", "a"}}, {"b", {"x"}}}, "root(b(x),a)"},
        {"an item named twice ends in the last place", {{"root", {"a", "b"}}, {"a", {"x"}}, {"b", {"x"}}},
         "root(a,b(x))"},
        {"the receiver and its ancestors are skipped", {{"root", {"a", "root"}}, {"a", {"root", "x"}}},
         "root(a(x))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observed t("root(old)");
        // The receiver is part of the flat list, and its own child-id list is where the rebuild
        // starts.
        ZKTreeItemArray items{t.root};
        for (const char* id : {"a", "b", "x"}) {
            auto item = record(id);
            item->setIsGroup(true);
            items.push_back(item);
        }
        for (const auto& [id, list] : c.lists)
            ZKTreeItem::itemFromArrayWithId(items, id)->setChildIdsArray(list);
        t.root->configureWithItemsArray(items);
        EXPECT_EQ(render(*t.root), c.expected);
        // The whole tree was replaced, yet a rebuild raises no events.
        EXPECT_TRUE(t.notifier.calls.empty());
        EXPECT_FALSE(t.root->isLoading());
    }
}
