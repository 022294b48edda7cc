#include "model/ZKTreeItemMerge.h"
#include "tests/model/merge/MergeItems.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Option = ZKTreeItemMergeOption;

// Base, version and local trees of one shape; the test changes the two sides.
struct TreeMerge : ::testing::Test {
    ZKTreeItemPtr base = tree("root(a,b,c)"), version = base->copy(), local = base->copy();

    void merge(Option option = ZKTreeItem::mergeOption()) {
        ASSERT_TRUE(local->configureTreeItemWithVersionUsingBase(*version, base.get(), option));
    }
    static void setText(const ZKTreeItemPtr& root, const std::string& id, const std::string& text) {
        root->itemByID(id)->setValueForKey(text, "text");
    }
};

TEST_F(TreeMerge, DeletedLocallyAndEditedByTheVersionIsGone) {
    local->deleteItemWithID("b");
    setText(version, "b", "edited");
    merge();
    EXPECT_EQ(render(*local), "root(a,c)");
}

TEST_F(TreeMerge, AddedByTheVersionArrivesAsACopyAndLocalItemsKeepTheirIdentity) {
    version->addChild(record("v"), 1);
    local->addChild(record("l"));
    const ZKTreeItem* localA = local->childWithId("a").get();
    const ZKTreeItem* localL = local->childWithId("l").get();
    merge();
    EXPECT_EQ(render(*local), "root(a,v,b,c,l)");
    EXPECT_EQ(local->childWithId("a").get(), localA);
    EXPECT_EQ(local->childWithId("l").get(), localL);
    EXPECT_NE(local->childWithId("v"), version->childWithId("v"));
    EXPECT_EQ(version->childWithId("v")->parent(), version.get()) << "the version's tree is left as it was";
}

TEST_F(TreeMerge, ChildOrderFollowsTheOnlySideThatReorderedElseTheLocalOne) {
    version->moveChildToIndex("c", 0);
    merge(Option::TakeVersion);
    EXPECT_EQ(render(*local), "root(c,a,b)");

    local = base->copy(), version = base->copy();
    version->moveChildToIndex("c", 0);
    local->moveChildToIndex("a", 3);
    merge(Option::TakeVersion); // child order always merges with the local order leading
    EXPECT_EQ(render(*local), "root(b,c,a)");
}

TEST_F(TreeMerge, ValuesFollowTheOption) {
    setText(version, "a", "server");
    setText(local, "a", "local");
    setText(version, "b", "server");
    merge(Option::KeepLocal);
    EXPECT_EQ(local->childWithId("a")->valueForKey("text"), Value("local"));
    EXPECT_EQ(local->childWithId("b")->valueForKey("text"), Value("server"));
}

TEST_F(TreeMerge, RaisesNoEvents) {
    RecordingNotifier notifier;
    local->setEventsNotifier(&notifier);
    local->beginObservation();
    setText(version, "a", "server");
    version->addChild(record("v"));
    local->deleteItemWithID("c");
    notifier.calls.clear();
    merge();
    EXPECT_EQ(render(*local), "root(a,b,v)");
    EXPECT_TRUE(notifier.calls.empty()) << notifier.calls.front();
    EXPECT_FALSE(local->isLoading());
    local->setEventsNotifier(nullptr);
}

TEST_F(TreeMerge, SubtreesMergeLevelByLevel) {
    base = tree("root(g(x,y),h(z))"), version = base->copy(), local = base->copy();
    version->itemByID("g")->addChild(record("w"));
    local->deleteItemWithID("z");
    local->itemByID("h")->addChild(record("n"));
    merge();
    EXPECT_EQ(render(*local), "root(g(x,y,w),h(n))");
}

// A single-instance item (a fixed id) that both sides created since the base.
struct AddedOnBothSides : TreeMerge {
    void SetUp() override {
        base = tree("root(a)"), version = base->copy(), local = base->copy();
        version->addChild(holder("version", "y"));
        local->addChild(holder("local", "x"));
    }
    static ZKTreeItemPtr holder(const std::string& text, const std::string& child) {
        auto item = ZKTreeItem::create<HolderItem>();
        item->setText(text);
        item->addChild(record(child));
        return item;
    }
};

TEST_F(AddedOnBothSides, KeepLocalKeepsLocalValuesAndJoinsTheChildren) {
    const ZKTreeItem* localHolder = local->childWithId("HolderItem").get();
    merge(Option::KeepLocal);
    EXPECT_EQ(render(*local), "root(a,HolderItem(x,y))");
    EXPECT_EQ(local->childWithId("HolderItem").get(), localHolder);
    EXPECT_EQ(localHolder->valueForKey("text"), Value("local"));
}

TEST_F(AddedOnBothSides, TakeVersionTakesTheVersionsValues) {
    merge(Option::TakeVersion);
    EXPECT_EQ(render(*local), "root(a,HolderItem(x,y))");
    EXPECT_EQ(local->childWithId("HolderItem")->valueForKey("text"), Value("version"));
}

TEST_F(AddedOnBothSides, WithoutABaseTheWholeTreeCountsAsAddedOnBothSides) {
    ASSERT_TRUE(local->configureTreeItemWithVersionUsingBase(*version, nullptr, Option(7)));
    EXPECT_EQ(render(*local), "root(a,HolderItem(x,y))");
    EXPECT_EQ(local->childWithId("HolderItem")->valueForKey("text"), Value("version"));
}

TEST_F(AddedOnBothSides, AnItemTheBaseHoldsKeepsItsLocalChangeWhenMovedIntoIt) {
    // Regression: below an item both sides added, every item counted as added on both sides, so
    // the local edit of an item the base holds was taken for agreed and overwritten by the version.
    ZKTreeItemPtr theirs = version->childWithId("a");
    theirs->deleteFromParent();
    version->childWithId("HolderItem")->addChild(theirs);
    ZKTreeItemPtr a = local->childWithId("a");
    a->deleteFromParent();
    local->childWithId("HolderItem")->addChild(a);
    a->setValueForKey("edited here", "text");
    merge(Option::KeepLocal);
    EXPECT_EQ(render(*local), "root(HolderItem(x,y,a))");
    EXPECT_EQ(local->itemByID("a")->valueForKey("text"), Value("edited here"));
}

TEST_F(TreeMerge, VersionAndBaseGetTheirOwnIdsBack) {
    version->setID("versionRoot");
    base->setID("baseRoot");
    setText(version, "a", "server");
    merge();
    EXPECT_EQ(version->ID(), "versionRoot");
    EXPECT_EQ(base->ID(), "baseRoot");
    EXPECT_EQ(local->ID(), "root");
    EXPECT_FALSE(version->isLoading());
    EXPECT_FALSE(base->isLoading());
}

// An item whose own merge fails half-way.
class FailingItem : public MergeItem {
  public:
    explicit FailingItem(Creation c) : MergeItem(c) {}
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<FailingItem>("FailingItem", MergeItem::treeItemClass()).define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    bool mergeWithTo(ZKTreeItem*, ZKTreeItem*, ZKTreeItemMergeOption) override {
        throw std::runtime_error("merge failed");
    }
};

TEST_F(TreeMerge, VersionAndBaseGetTheirOwnIdsBackWhenTheMergeFails) {
    auto failing = ZKTreeItem::create<FailingItem>();
    failing->setID("f");
    base->addChild(failing);
    version = base->copy(), local = base->copy();
    // Items stored alike on all sides are not merged one by one: this one changed.
    static_cast<MergeItem&>(*version->childWithId("f")).setValue(Value("edited"));
    version->setID("versionRoot");
    base->setID("baseRoot");
    EXPECT_THROW(merge(), std::runtime_error);
    EXPECT_EQ(version->ID(), "versionRoot");
    EXPECT_EQ(base->ID(), "baseRoot");
    EXPECT_FALSE(local->isLoading());
    EXPECT_FALSE(version->isLoading());
}

TEST_F(TreeMerge, AnItemMovedToDifferentParentsOnTheTwoSidesKeepsOnePlace) {
    base = tree("root(p(x),q(k),r(k2))"), version = base->copy(), local = base->copy();
    ZKTreeItemPtr x = local->itemByID("x");
    local->itemByID("p")->deleteChild(x.get());
    local->itemByID("q")->addChild(x);
    ZKTreeItemPtr vx = version->itemByID("x");
    version->itemByID("p")->deleteChild(vx.get());
    version->itemByID("r")->addChild(vx);
    merge();
    EXPECT_EQ(render(*local), "root(p,q(k,x),r(k2))");
    EXPECT_EQ(local->itemByID("x")->parent(), local->itemByID("q").get());
}

TEST_F(TreeMerge, MovesThatFormACycleLoseNothing) {
    base = tree("root(p(k),q(k2))"), version = base->copy(), local = base->copy();
    // Locally q went into p; on the other side p went into q.
    ZKTreeItemPtr q = local->itemByID("q");
    local->deleteChild(q.get());
    local->itemByID("p")->addChild(q);
    ZKTreeItemPtr p = version->itemByID("p");
    version->deleteChild(p.get());
    version->itemByID("q")->addChild(p);
    merge();
    EXPECT_EQ(render(*local), "root(p(k,q(k2)))");
}

TEST_F(TreeMerge, AnItemMovedIntoAParentDeletedOnTheOtherSideGoesBackToItsOldParent) {
    base = tree("root(p(x),q(k))"), version = base->copy(), local = base->copy();
    ZKTreeItemPtr x = local->itemByID("x");
    local->itemByID("p")->deleteChild(x.get());
    local->itemByID("q")->addChild(x);
    version->deleteItemWithID("q");
    merge();
    EXPECT_EQ(render(*local), "root(p(x))");
}

// Regression: an item returned to its local parent was appended at the end, so merging the result
// again moved it behind the items that followed it.
TEST_F(TreeMerge, AnItemReturnedToItsLocalParentKeepsItsLocalPlaceAndAgainChangesNothing) {
    base = tree("root(a(x),b,q(k))"), version = base->copy(), local = base->copy();
    // The other side moved a into q; locally q was deleted and c added at the end.
    ZKTreeItemPtr a = version->itemByID("a");
    version->deleteChild(a.get());
    version->itemByID("q")->addChild(a);
    local->deleteItemWithID("q");
    local->addChild(record("c"));
    merge();
    EXPECT_EQ(render(*local), "root(a(x),b,c)");
    merge();
    EXPECT_EQ(render(*local), "root(a(x),b,c)");
}

// Three trees given by their shapes, merged with the option; the result, and the result merged
// again with the same version and base, which must change nothing.
struct MergeAgainCase {
    const char* base;
    const char* version;
    const char* local;
    Option option;
    const char* merged;
};

void expectMergedAndAgainUnchanged(const std::vector<MergeAgainCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("base ") + c.base + ", version " + c.version + ", local " + c.local);
        const ZKTreeItemPtr base = tree(c.base), version = tree(c.version), local = tree(c.local);
        ASSERT_TRUE(local->configureTreeItemWithVersionUsingBase(*version, base.get(), c.option));
        EXPECT_EQ(render(*local), c.merged);
        ASSERT_TRUE(local->configureTreeItemWithVersionUsingBase(*version, base.get(), c.option));
        EXPECT_EQ(render(*local), c.merged) << "merged again";
    }
}

TEST(MergeAgain, AChildOfAnItemAddedOnBothSidesIsKept) {
    // Regression: an item both sides added was merged as a subtree of its own, which dropped a
    // child (b13) that the base holds and the version keeps elsewhere; merging again lost it.
    expectMergedAndAgainUnchanged({
        {"root(b18,b13)", "root(b13,v65(b18))", "root(b18(b13))", Option::TakeVersion, "root(v65(b18(b13)))"},
    });
}

TEST(MergeAgain, AnItemWhoseParentCameBackFromADeletedParentFollowsItsParent) {
    // Regression: items out of the tree were put back one by one in merged order, so an item the
    // version had moved into such a parent went back to its local place before its new parent
    // came back; merging again then moved it into that parent.
    expectMergedAndAgainUnchanged({
        {"root(b3,b2,b10)", "root(b10(b3))", "root(l49,b3,b2(b10))", Option::TakeVersion,
         "root(b10(b3),l49)"},
        {"root(b2,b10,b11)", "root(b2(b10))", "root(b10,b11(b2))", Option::TakeVersion, "root(b2(b10))"},
        {"root(b0,b1,b16)", "root(b0(b1))", "root(b1,b16(b0))", Option::KeepLocal, "root(b0(b1))"},
        {"root(b6,b12,b13)", "root(b12(b6))", "root(b6,b13(b12))", Option::TakeVersion, "root(b12(b6))"},
    });
}

TEST(MergeAgain, AChildDeletedOnOneSideDoesNotCountAsAReorder) {
    // Regression: locally a child (b8) came into the list that the version deleted; the list still
    // counted as reordered on both sides, so the local order won over the version's; merging again
    // found the local list equal to the base and took the version's order.
    expectMergedAndAgainUnchanged({
        {"root(b1,b2(b8))", "root(b2,b1)", "root(b1,b2,b8)", Option::TakeVersion, "root(b2,b1)"},
        {"root(b3(b17),b6)", "root(b6,b3)", "root(b3,b6,b17)", Option::KeepLocal, "root(b6,b3)"},
        {"root(b1(b3,b4),b2)", "root(b1(b4,b3))", "root(b1(b3,b4,b2))", Option::TakeVersion,
         "root(b1(b4,b3))"},
    });
}

TEST(MergeAgain, AChildBackFromADeletedParentTakesItsPlaceWithoutReordering) {
    // Regression: a child moved locally into a parent the version deleted came back appended at
    // the end, and its leaving counted as a local reorder of its old list, so the version's order
    // was lost; merging again found the list equal to the base and took the version's order.
    expectMergedAndAgainUnchanged({
        {"root(b0(b7,b4),b9)", "root(b0(b4,b7))", "root(b0(b7),b9(b4))", Option::KeepLocal,
         "root(b0(b4,b7))"},
        {"root(b2(b6,b7,b12),b16)", "root(b2(b7,b6,b12))", "root(b2(b6,b7),b16(b12))", Option::KeepLocal,
         "root(b2(b7,b6,b12))"},
        {"root(b3(b17,b21),b14)", "root(b3(b21,b17))", "root(b3(b17),b14(b21))", Option::TakeVersion,
         "root(b3(b21,b17))"},
    });
}

TEST(ItemMerge, AnswersNoWithoutVersionOrLocal) {
    auto base = mergeItem("x", "a"), local = mergeItem("x", "b");
    EXPECT_FALSE(base->mergeWithTo(nullptr, local.get(), Option::TakeVersion));
    EXPECT_FALSE(base->mergeWithTo(local.get(), nullptr, Option::TakeVersion));
    EXPECT_EQ(local->value(), Value("b"));
}

TEST(ItemMerge, AllElementsArrayIsDepthFirstPreOrder) {
    auto root = tree("r(a(b,c),d)");
    root->itemByID("b")->setIsHidden(true);
    EXPECT_EQ(ids(root->allElementsArrayWithRoot(true)), "r,a,b,c,d");
    EXPECT_EQ(ids(root->allElementsArrayWithRoot(false)), "a,b,c,d");
}

TEST(ItemMerge, ChangedSinceABaseIsInequality) {
    auto base = tree("r(a)"), same = base->copy(), changed = base->copy();
    changed->itemByID("a")->setValueForKey(2.0, "number");
    EXPECT_FALSE(same->hasUserActionAfterBaseVersion(base.get()));
    EXPECT_TRUE(changed->hasUserActionAfterBaseVersion(base.get()));
    EXPECT_TRUE(same->hasUserActionAfterBaseVersion(nullptr));
}

TEST_F(TreeMerge, AnIdAddedWhereTheTreeHoldsItElsewhereSurvivesTheMerge) {
    // Regression: adding b(x) to root(c(x)) kept both items x, since an add checked only the subtree
    // it added, and the merge, which numbers the items by id, then dropped one of them. The add now
    // renews the added x at once.
    base = tree("root(c(x))"), version = base->copy(), local = base->copy();
    const ZKTreeItemPtr added = tree("b(q)");
    added->childWithId("q")->setID("x");
    ASSERT_TRUE(local->addChild(added));
    ASSERT_EQ(maskedFreshIds(*local), "root(c(x),b(*))");
    merge();
    EXPECT_EQ(maskedFreshIds(*local), "root(c(x),b(*))");
}

// A local tree built while loading (which checks nothing) can hold one id at two places: the later
// item gets a fresh id, announced, before the merge numbers the items by id, and both items stay.
TEST_F(TreeMerge, AnIdAtTwoPlacesOfTheLocalTreeIsRenewedOnceAndBothItemsStay) {
    base = tree("root(a,b)"), version = base->copy(), local = base->copy();
    for (const char* id : {"a", "b"}) {
        const ZKTreeItemPtr parent = local->childWithId(id);
        parent->setIsGroup(true);
        parent->beginLoading();
        parent->setChildItems({record("x")});
        parent->endLoading();
    }
    version->addChild(record("v"));
    RecordingNotifier notifier;
    local->setEventsNotifier(&notifier);
    merge();
    local->setEventsNotifier(nullptr);
    EXPECT_EQ(maskedFreshIds(*local), "root(a(x),b(*),v)");
    EXPECT_EQ(std::count_if(notifier.calls.begin(), notifier.calls.end(),
                            [](const std::string& call) {
                                return call.starts_with("idDid ") && call.find(" x->") != std::string::npos;
                            }),
              1);
}

// A tree built in memory can repeat an id inside its own subtree: the merge numbers the items by id,
// so the inner item's parent was itself, a cycle of local parents the merge never left. The local
// tree is repaired first, so its inner item now stays as an item of its own.
TEST_F(TreeMerge, AnItemHoldingAChildWithItsOwnIdMerges) {
    for (ZKTreeItemPtr* side : {&base, &version, &local}) {
        *side = tree("root(a,b)");
        const ZKTreeItemPtr a = (*side)->childWithId("a");
        a->setIsGroup(true);
        a->beginLoading();
        a->setChildItems({record("a")});
        a->endLoading();
    }
    version->deleteItemWithID("b");
    merge();
    EXPECT_EQ(maskedFreshIds(*local), "root(a(*))");
}

} // namespace
