#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "tests/model/merge/MergeItems.h"
#include "tests/model/merge/RandomTrees.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

using Option = ZKTreeItemMergeOption;

std::set<std::string> idsOf(const ZKTreeItem& root) {
    std::set<std::string> ids;
    for (const auto& item : root.allElementsArrayWithRoot(true))
        ids.insert(item->ID());
    return ids;
}

// Every item once, each child's parent link naming its parent.
void expectSoundTree(const ZKTreeItem& root) {
    const ZKTreeItemArray all = root.allElementsArrayWithRoot(true);
    EXPECT_EQ(idsOf(root).size(), all.size()) << "ids are unique";
    for (const auto& item : all)
        for (const auto& child : item->childItems())
            EXPECT_EQ(child->parent(), item.get()) << child->ID();
}

// Where two trees of the same shape first differ: "id.key: value vs value".
std::string difference(const ZKTreeItem& a, const ZKTreeItem& b) {
    if (render(a) != render(b)) return render(a) + " vs " + render(b);
    const ZKTreeItemArray as = a.allElementsArrayWithRoot(true), bs = b.allElementsArrayWithRoot(true);
    for (std::size_t i = 0; i < as.size(); ++i)
        for (const auto& key : as[i]->zkClass().keys())
            if (!as[i]->isPropertyForKeyEqualForItem(key, true, *bs[i]))
                return as[i]->ID() + "." + key.name + ": " + key.get(*as[i]).debugDescription() + " vs " +
                       key.get(*bs[i]).debugDescription();
    return "no difference";
}

struct Sides {
    ZKTreeItemPtr base, version, local;
};

// The ids that neither side deleted.
std::set<std::string> keptIds(const Sides& s) {
    const auto b = idsOf(*s.base), v = idsOf(*s.version), l = idsOf(*s.local);
    std::set<std::string> kept;
    for (const auto& id : l)
        if (v.contains(id) || !b.contains(id)) kept.insert(id);
    for (const auto& id : v)
        if (!b.contains(id)) kept.insert(id);
    return kept;
}

class TreeMergeProperties : public ::testing::Test {
  protected:
    SeededRandom random{"TreeMergeProperties"};
    RandomTrees trees{random};

    Sides sides() {
        Sides s;
        s.base = trees.tree();
        s.version = s.base->copy(), s.local = s.base->copy();
        trees.edit(*s.version, "v");
        trees.edit(*s.local, "l");
        return s;
    }
    Option option() { return Option(random.below(4)); }
    static std::string shape(const ZKTreeItem& root) { return render(root); }
};

constexpr int Rounds = 150;

TEST_F(TreeMergeProperties, AVersionEqualToTheBaseLeavesTheLocalTree) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        const ZKTreeItemPtr before = s.local->copy();
        ASSERT_TRUE(s.local->configureTreeItemWithVersionUsingBase(*s.base->copy(), s.base.get(), option()));
        ASSERT_TRUE(s.local->isEqual(*before)) << difference(*before, *s.local);
    }
}

TEST_F(TreeMergeProperties, ALocalTreeEqualToTheBaseBecomesTheVersion) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        const ZKTreeItemPtr local = s.base->copy();
        ASSERT_TRUE(local->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), option()));
        ASSERT_TRUE(local->isEqual(*s.version)) << difference(*local, *s.version);
    }
}

TEST_F(TreeMergeProperties, MergingTheResultAgainChangesNothing) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        // A conflict that takes the base value is itself a change the next merge takes back.
        const Option o = Option(random.below(2));
        ASSERT_TRUE(s.local->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), o));
        const ZKTreeItemPtr once = s.local->copy();
        ASSERT_TRUE(s.local->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), o));
        ASSERT_TRUE(s.local->isEqual(*once)) << difference(*once, *s.local);
    }
}

TEST_F(TreeMergeProperties, MergingAgainOrMergingNothingNewChangesNothingAndLosesNothing) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        const std::set<std::string> kept = keptIds(s);
        const Option o = Option(random.below(2));
        ASSERT_TRUE(s.local->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), o));
        const ZKTreeItemPtr once = s.local->copy();
        // A failed upload retries the same merge, any number of times; a later sync may bring
        // nothing new, or the other side may already hold the result.
        const ZKTreeItemPtr versions[] = {s.version, s.version, s.version, s.base->copy(), once->copy()};
        for (const auto& version : versions) {
            ASSERT_TRUE(s.local->configureTreeItemWithVersionUsingBase(*version, s.base.get(), o));
            ASSERT_EQ(idsOf(*s.local), kept) << shape(*s.local);
            ASSERT_TRUE(s.local->isEqual(*once)) << difference(*once, *s.local);
        }
    }
}

TEST_F(TreeMergeProperties, IdsStayUniqueAndOnlyDeletedItemsGo) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        const std::set<std::string> expected = keptIds(s);
        ASSERT_TRUE(s.local->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), option()));
        SCOPED_TRACE(shape(*s.local));
        expectSoundTree(*s.local);
        EXPECT_EQ(idsOf(*s.local), expected);
        for (const auto& item : s.local->allElementsArrayWithRoot(false))
            ASSERT_NE(item, s.version->itemByID(item->ID())) << "a version object in the local tree";
        if (HasFailure()) return;
    }
}

// The merge in place on copies of the sides: what a tree brought to a merge's result must equal.
ZKTreeItemPtr mergedInPlace(const Sides& s, Option o) {
    const ZKTreeItemPtr merged = s.local->copy();
    return merged->configureTreeItemWithVersionUsingBase(*s.version->copy(), s.base->copy().get(), o) ? merged
                                                                                                       : nullptr;
}

// The merge done on a copy, its result then brought to the tree by what changed: the tree ends as
// the merge in place leaves it, and each of its items whose id and class the result holds is still
// that same object (moved ones too), none of the result's.
TEST_F(TreeMergeProperties, ApplyingWhatAMergeOfACopyChangedEqualsTheMergeInPlace) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        const Option o = option();
        const ZKTreeItemPtr expected = mergedInPlace(s, o);
        ASSERT_TRUE(expected);

        std::map<std::string, ZKTreeItemPtr> mine;
        for (const auto& item : s.local->allElementsArrayWithRoot(true))
            mine[item->ID()] = item;
        const ZKTreeItemPtr merged = s.local->copy();
        ASSERT_TRUE(merged->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), o));
        ZKTreeItemChanges(*s.local->copy(), *merged).applyTo(*s.local, *merged);

        SCOPED_TRACE(shape(*s.local));
        expectSoundTree(*s.local);
        ASSERT_TRUE(s.local->isEqual(*expected)) << difference(*expected, *s.local);
        for (const auto& item : s.local->allElementsArrayWithRoot(true)) {
            const auto found = mine.find(item->ID());
            if (found != mine.end() && &found->second->zkClass() == &item->zkClass()) {
                EXPECT_EQ(item, found->second) << item->ID() << " lost its identity";
            }
            EXPECT_NE(item, merged->itemByID(item->ID())) << "an object of the merged copy in the tree";
        }
        if (HasFailure()) return;
    }
}

// A copy in which each id the merge renewed (the tests' own are short) is named by its place, so
// that two merges of the same trees compare equal.
ZKTreeItemPtr withRenewedIdsByPlace(const ZKTreeItem& root) {
    ZKTreeItemPtr copy = root.copy();
    int renewed = 0;
    auto name = [&](auto& self, ZKTreeItem& item) -> void {
        if (item.ID().size() > 8) item.setID("renewed" + std::to_string(renewed++));
        if (const auto& held = static_cast<MergeItem&>(item).held()) self(self, *held);
        for (const auto& child : item.childItems())
            self(self, *child);
    };
    copy->beginLoading();
    name(name, *copy);
    copy->endLoading();
    return copy;
}

// A merge done on a copy, brought to the live tree with the snapshot the copy was made from, as a
// sync does: the tree ends as the merge in place leaves it, parent links sound; the lists' nodes
// made apart become the live lists' own, so its snapshot stores exactly what its items do; the
// loading of each item the apply bracketed ends.
void expectApplyWithTheFrozenTreeEqualsTheMergeInPlace(Sides& s, Option o) {
    const ZKTreeItemPtr expected = mergedInPlace(s, o);
    ASSERT_TRUE(expected);

    const ZKTreeItemSnapshot::Ptr frozen = s.local->snapshot();
    const ZKTreeItemPtr before = s.local->copy(), merged = s.local->copy();
    ASSERT_TRUE(merged->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(), o));
    ZKTreeItemChanges(*before, *merged, frozen.get()).applyTo(*s.local, *merged);

    const ZKTreeItemPtr mine = withRenewedIdsByPlace(*s.local), theirs = withRenewedIdsByPlace(*expected);
    ASSERT_TRUE(mine->isEqual(*theirs)) << difference(*theirs, *mine);
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*s.local->snapshot()).bytes,
              ZKTreeItemDictionary::toBinaryPropertyList(*s.local).bytes);
    for (const auto& item : s.local->allElementsArrayWithRoot(true)) {
        EXPECT_FALSE(item->isLoading()) << item->ID() << " left loading";
        for (const auto& child : item->childItems())
            EXPECT_EQ(child->parent(), item.get()) << child->ID();
    }
}

TEST_F(TreeMergeProperties, ApplyingWithTheFrozenTreeLeavesASnapshotStoringTheLiveTree) {
    for (int round = 0; round < Rounds; ++round) {
        Sides s = sides();
        expectApplyWithTheFrozenTreeEqualsTheMergeInPlace(s, option());
        SCOPED_TRACE(shape(*s.local));
        expectSoundTree(*s.local);
        if (HasFailure()) return;
    }
}

// The other device's copy is outside input: it may hold an id in several places, among children
// and held items alike (a copy of a held list among another group's children), and so may a tree
// read from a file. Each place is its own item: what one place changed was taken for the other's
// change, and the live tree ended other than the merge in place.
TEST_F(TreeMergeProperties, ApplyingToTreesWithRepeatedIdsEqualsTheMergeInPlace) {
    for (int round = 0; round < 4 * Rounds; ++round) {
        Sides s = sides();
        if (random.chance(25)) {
            trees.repeatIds(*s.base);
            s.local = s.base->copy();
            s.version = s.base->copy();
            trees.edit(*s.local, "l");
            trees.edit(*s.version, "v");
        }
        trees.repeatIds(*s.version);
        SCOPED_TRACE(shape(*s.version));
        expectApplyWithTheFrozenTreeEqualsTheMergeInPlace(s, option());
        if (HasFailure()) return;
    }
}

// The local tree may hold an id in several places too (read from a file, or taken from such a
// copy), whether or not the other side does, and an id may stand in three places or more.
TEST_F(TreeMergeProperties, ApplyingToALocalTreeRepeatingIdsEqualsTheMergeInPlace) {
    for (int round = 0; round < 2 * Rounds; ++round) {
        Sides s = sides();
        for (int twice = 0; twice < 2; ++twice) {
            trees.repeatIds(*s.local);
            if (random.chance(50)) trees.repeatIds(*s.version);
        }
        SCOPED_TRACE(shape(*s.local));
        expectApplyWithTheFrozenTreeEqualsTheMergeInPlace(s, option());
        if (HasFailure()) return;
    }
}

} // namespace
