/*
 * Checks the three-way merge of one field, in which the outcome is written into the local item and
 * the option matters only where both sides changed. A table of plain values runs mergeFieldWithKey
 * under several options, and a second table checks which values canMegreWithClass accepts. A
 * fixture then covers items held in a field, where the merge goes into the held item instead of
 * replacing it.
 */
#include "model/ZKTreeItemMerge.h"
#include "tests/model/merge/MergeItems.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Option = ZKTreeItemMergeOption;

// A cell of the table: "-" is a missing value.
Value cell(const Value& v) {
    // Only a text is turned into the missing value; numbers, data, dates and lists pass through
    // unchanged. A row therefore cannot stand for the literal text "-".
    return v.isText() && v.text() == "-" ? Value() : v;
}

std::string shown(const Value& v) {
    // Both sides of a comparison pass through here, so a failure prints missing values in the
    // table's own notation.
    return v.isNone() ? "-" : v.debugDescription();
}

struct Row {
    const char* name;
    Value base, version, local;
    // The local value after the merge with KeepLocal, TakeVersion, TakeBase (and any other option).
    Value keepLocal, takeVersion, takeBase;
    // The answer expected from mergeFieldWithKey, the same for each option. Rows that leave it out
    // expect true; a row with false also expects the local value to stay as it was.
    bool merged = true;
};

TEST(ValueMerge, OneKeyByTheTableForEachOption) {
    const Value date1 = Value::date(100), date2 = Value::date(200);
    const Value list1 = Value::Array{1}, list2 = Value::Array{2};
    // Where only one side differs from the base, or both made the same change, the three results
    // agree. They part on a conflict: base a, version b, local c gives c, b and a. If the base had
    // nothing, TakeBase gives a missing value. In "numbers of different kinds" the local true has
    // to count as equal to the base 1, otherwise KeepLocal would keep true instead of taking 2.0.
    const Row rows[] = {
        {"all missing", "-", "-", "-", "-", "-", "-"},
        {"added locally", "-", "-", "a", "a", "a", "a"},
        {"added by the version", "-", "b", "-", "b", "b", "b"},
        {"added alike on both sides", "-", "b", "b", "b", "b", "b"},
        {"added differently on both sides", "-", "b", "c", "c", "b", "-"},
        {"deleted on both sides", "a", "-", "-", "-", "-", "-"},
        {"deleted by the version", "a", "-", "a", "-", "-", "-"},
        {"deleted by the version, changed locally", "a", "-", "c", "c", "-", "a"},
        {"deleted locally", "a", "a", "-", "-", "-", "-"},
        {"deleted locally, changed by the version", "a", "b", "-", "-", "b", "a"},
        {"changed by the version", "a", "b", "a", "b", "b", "b"},
        {"changed locally", "a", "a", "c", "c", "c", "c"},
        {"changed alike on both sides", "a", "c", "c", "c", "c", "c"},
        {"changed differently on both sides", "a", "b", "c", "c", "b", "a"},
        {"number deleted by the version", 1, "-", 1, "-", "-", "-"},
        {"number deleted by the version, changed locally", 1, "-", 2, 2, "-", 1},
        {"numbers of different kinds", 1, 2.0, true, 2.0, 2.0, 2.0},
        {"data changed by the version", Value::Data{1}, Value::Data{2}, Value::Data{1}, Value::Data{2},
         Value::Data{2}, Value::Data{2}},
        {"dates are left alone", date1, date2, date1, date1, date1, date1, false},
        {"lists are left alone", list1, list2, list1, list1, list1, list1, false},
        {"mixed kinds are left alone", "a", 2, "a", "a", "a", "a", false},
    };
    for (const Row& row : rows) {
        // The fourth entry passes a number that is none of the three named options and expects the
        // TakeBase result. The pointers refer into the row, which outlives this array.
        const std::pair<Option, const Value*> options[] = {{Option::KeepLocal, &row.keepLocal},
                                                           {Option::TakeVersion, &row.takeVersion},
                                                           {Option::TakeBase, &row.takeBase},
                                                           {Option(5), &row.takeBase}};
        for (const auto& [option, expected] : options) {
            SCOPED_TRACE(std::string(row.name) + ", option " + std::to_string(int(option)));
            // Built anew for each option because the merge writes into the local item. Reusing it
            // would feed one option's result to the next: after KeepLocal on a, b, a the local
            // value is already b.
            auto base = mergeItem("x", cell(row.base)), version = mergeItem("x", cell(row.version)),
                 local = mergeItem("x", cell(row.local));
            EXPECT_EQ(mergeFieldWithKey(*base, "value", *version, *local, option), row.merged);
            EXPECT_EQ(shown(local->value()), shown(cell(*expected)));
            EXPECT_EQ(shown(version->value()), shown(cell(row.version))) << "the version is never changed";
        }
    }
}

// The direction of inheritance matters: a subclass item fits its superclass, but a superclass item
// does not fit the subclass. A missing value fits any item class, a text or number none.
TEST(ValueMerge, AValueCanMergeWithAClassWhenNoneOrOfItsKind) {
    const struct {
        const char* name;
        Value value;
        const ZKTreeItemClass& itemClass;
        bool answer;
    } rows[] = {
        {"none", Value(), MergeItem::treeItemClass(), true},
        {"the class itself", Value(mergeItem("a")), MergeItem::treeItemClass(), true},
        {"a subclass", Value(ZKTreeItem::create<OtherMergeItem>()), MergeItem::treeItemClass(), true},
        {"a superclass", Value(mergeItem("a")), OtherMergeItem::treeItemClass(), false},
        {"a text", Value("a"), MergeItem::treeItemClass(), false},
        {"a number", Value(1), MergeItem::treeItemClass(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(canMegreWithClass(row.value, row.itemClass), row.answer);
    }
}

// Three held items, all different: the local one is merged with them as a subtree.
struct HeldItems : ::testing::Test {
    // Each call makes separate objects with the same ids, so the three sides correspond by id
    // while their addresses differ. The child's value is the same text as its id.
    std::shared_ptr<MergeItem> holder(const std::string& heldValue, const std::string& heldChild) {
        auto item = mergeItem("holder");
        auto held = mergeItem("held", heldValue);
        held->setIsGroup(true);
        held->addChild(mergeItem(heldChild, heldChild));
        item->setHeld(held);
        return item;
    }
};

// The two sides change different things, so nothing conflicts: the version sets the held value to
// b and adds "v", while the local side changes the value of "k". All three changes must be present
// afterwards.
TEST_F(HeldItems, ChangedOnBothSidesAreMergedInPlace) {
    auto base = holder("a", "k"), version = holder("b", "k"), local = holder("a", "k");
    version->held()->addChild(mergeItem("v", "v"));
    local->held()->childWithId("k")->setValueForKey("changed", "value");
    // The address is noted before the merge, since comparing contents could not tell an updated
    // item from a replaced one.
    const MergeItem* localHeld = local->held().get();

    ASSERT_TRUE(base->mergeWithTo(version.get(), local.get(), Option::KeepLocal));

    EXPECT_EQ(local->held().get(), localHeld) << "the held item keeps its identity";
    EXPECT_EQ(local->held()->value(), Value("b"));
    // The count has to hold before the identity check on "v" below means anything: a lookup that
    // gave null would also differ from the version's item.
    ASSERT_EQ(local->held()->totalChildsCount(), 2u);
    EXPECT_EQ(local->held()->childWithId("k")->valueForKey("value"), Value("changed"));
    EXPECT_NE(local->held()->childWithId("v"), version->held()->childWithId("v"))
        << "a copy, not the version's";
}

TEST_F(HeldItems, OfDifferentClassesAreLeftAlone) {
    auto base = holder("a", "k"), version = holder("b", "k"), local = holder("a", "k");
    auto other = ZKTreeItem::create<OtherMergeItem>();
    // The same id as on the other sides, so a difference in ids cannot be what stops the merge.
    other->setID("held");
    other->setValue("b");
    version->setHeld(other);

    EXPECT_FALSE(mergeFieldWithKey(*base, "held", *version, *local, Option::TakeVersion));
    EXPECT_EQ(local->held()->zkClass().name(), "MergeItem");
    EXPECT_EQ(local->held()->value(), Value("a"));
}

TEST_F(HeldItems, TakenFromTheVersionWhenOnlyItChangedThemAndNoneLocally) {
    auto base = holder("a", "k"), version = holder("b", "k"), local = mergeItem("holder");
    // Deleted locally, changed by the version: KeepLocal keeps none; TakeVersion takes a copy.
    ASSERT_TRUE(mergeFieldWithKey(*base, "held", *version, *local, Option::KeepLocal));
    EXPECT_EQ(local->held(), nullptr);
    // The same local item is merged again. This works only because KeepLocal left it without a
    // held item; in the reverse order the second merge would no longer start from a local
    // deletion.
    ASSERT_TRUE(mergeFieldWithKey(*base, "held", *version, *local, Option::TakeVersion));
    ASSERT_NE(local->held(), nullptr);
    EXPECT_NE(local->held(), version->held());
    EXPECT_TRUE(local->held()->isEqual(*version->held()));
}

} // namespace
