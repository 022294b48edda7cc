/*
 * Pins down the life of a tree item: creation through its class registry, access to values by key,
 * links to parent, holder and notifier, repair of ids, equality and copying. The registry of a
 * class drives much of this, as it names the keys by which values are read and written and creates
 * items from a class name. Ids matter because a parent finds its children by them, so tests that
 * rename items also check the lookup in the parent. Small trees come from tree() shape strings and
 * are compared as text through render() or maskedFreshIds().
 */
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A class that forgets to declare its own registry.
class UndeclaredItem : public RecordItem {
  public:
    explicit UndeclaredItem(Creation c) : RecordItem(c) {}
};

TEST(ZKTreeItem, NewItemHasFreshIdAndDefaults) {
    auto item = ZKTreeItem::create();
    // Generated ids are 36 characters long; later tests use this length to tell a fresh id from
    // one that was given.
    EXPECT_EQ(item->ID().size(), 36u);
    EXPECT_NE(item->ID(), ZKTreeItem::create()->ID());
    EXPECT_TRUE(item->isExpanded());
    EXPECT_TRUE(item->needsReloading());
    EXPECT_TRUE(item->sendChangesNotifications());
    EXPECT_FALSE(item->isGroup());
    EXPECT_FALSE(item->modified());
    EXPECT_EQ(item->totalChildsCount(), 0u);
    EXPECT_EQ(item->zkClassName(), "ZKTreeItem");
}

TEST(ZKTreeItem, RegistryListsSuperclassKeysFirst) {
    const auto& holder = HolderItem::treeItemClass();
    // Inherited keys come before the class's own, so "held" stands last. A subclass that adds no
    // keys, like SubRecordItem, lists the same names as its superclass.
    EXPECT_EQ(keyNames(holder),
              (std::vector<std::string>{"isExpanded", "isGroup", "text", "number", "held"}));
    EXPECT_EQ(holder.propertyKeysCount(), 5u);
    // Only keys whose value is itself a tree item are listed here, which leaves one of the five.
    // For the plain "text" and for an unknown key alike, valueClassForKey() gives nullptr.
    ASSERT_EQ(holder.treeItemKeys().size(), 1u);
    EXPECT_EQ(holder.treeItemKeys()[0]->name, "held");
    EXPECT_EQ(holder.valueClassForKey("held"), &RecordItem::treeItemClass());
    EXPECT_EQ(holder.valueClassForKey("text"), nullptr);
    EXPECT_EQ(holder.valueClassForKey("nothing"), nullptr);
    EXPECT_EQ(keyNames(SubRecordItem::treeItemClass()), keyNames(RecordItem::treeItemClass()));
    EXPECT_TRUE(SubRecordItem::treeItemClass().isKindOf(ZKTreeItem::treeItemClass()));
    EXPECT_FALSE(RecordItem::treeItemClass().isKindOf(SubRecordItem::treeItemClass()));
}

TEST(ZKTreeItem, FactoryAppliesDefaultIdAndDefaultsOfTheRealClass) {
    auto made = ZKTreeItem::create<HolderItem>();
    // The class supplies a fixed id, a number of 7 and the group flag, so none of them is set
    // here. Creation by name below must give the same result, although the caller then holds only
    // a base pointer.
    EXPECT_EQ(made->ID(), "HolderItem");
    EXPECT_EQ(made->number(), 7);
    EXPECT_TRUE(made->isGroup());

    const ZKTreeItemClass* byName = ZKTreeItemClass::named("HolderItem");
    ASSERT_NE(byName, nullptr);
    ZKTreeItemPtr fromName = byName->create();
    EXPECT_EQ(fromName->zkClassName(), "HolderItem");
    EXPECT_EQ(fromName->ID(), "HolderItem");
    EXPECT_EQ(fromName->valueForKey("number"), Value(7));
    EXPECT_EQ(ZKTreeItemClass::named("NoSuchClass"), nullptr);
    EXPECT_EQ(made->createObject()->zkClassName(), "HolderItem");
}

TEST(ZKTreeItem, TheAppOptionsClassIsFoundByTheNameTheBundleGives) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        Value::Dictionary info;
        const ZKTreeItemClass* expected;
    } cases[] = {
        {"a registered class", {{"currentAppOptionsClass", Value("RecordItem")}}, &RecordItem::treeItemClass()},
        {"no such class", {{"currentAppOptionsClass", Value("NoSuchClass")}}, nullptr},
        {"empty: the default name, which the application does not have", {{"currentAppOptionsClass", Value("")}},
         nullptr},
        {"absent", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result tests false on success. The file is rewritten for each case, and a new Bundle
        // is made after the write so that it sees the current contents.
        ASSERT_FALSE(PropertyList::writeBinaryFile(folder.path() + "/Info.plist", Value(c.info)));
        EXPECT_EQ(ZKTreeItemClass::currentAppOptionsClass(Bundle(folder.path())), c.expected);
    }
}

TEST(ZKTreeItem, ClassWithoutItsOwnRegistryCannotBeCreated) {
    // UndeclaredItem merely inherits the registry of RecordItem; creation throws instead of
    // yielding an item that passes for a RecordItem.
    EXPECT_THROW(ZKTreeItem::create<UndeclaredItem>(), std::logic_error);
}

TEST(ZKTreeItem, KeysAreReadAndWrittenByName) {
    auto item = record("r");
    EXPECT_TRUE(item->setValueForKey("hello", "text"));
    EXPECT_TRUE(item->setValueForKey(2.5, "number"));
    EXPECT_EQ(item->text(), "hello");
    EXPECT_EQ(item->valueForKey("number"), Value(2.5));
    // An empty Value clears the optional text and counts as a successful write. Writing to an
    // unknown key returns false, while reading one yields an empty Value and logs a warning.
    EXPECT_TRUE(item->setValueForKey(Value(), "text"));
    EXPECT_EQ(item->text(), std::nullopt);
    EXPECT_FALSE(item->setValueForKey(1, "nothing"));

    LogCapture log;
    EXPECT_TRUE(item->valueForKey("nothing").isNone());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"WARNING: valueForUndefinedKey:nothing"}));
}

TEST(ZKTreeItem, HeldItemGetsHolderAndNotifierButNoParent) {
    auto holder = ZKTreeItem::create<HolderItem>();
    auto held = record("h");
    // Setting the item through its key must establish the same links as setHeld(). The holder
    // becomes owner and notifier of the held item but not its parent, so the held item is no child
    // of the tree.
    holder->setValueForKey(Value::Object(held), "held");
    EXPECT_EQ(holder->held(), held);
    EXPECT_EQ(held->ownerObject(), holder.get());
    EXPECT_EQ(held->eventsNotifier(), holder.get());
    EXPECT_EQ(held->parent(), nullptr);

    // A child of the held item reports the held item's holder.
    held->setIsGroup(true);
    auto inner = record("i");
    held->addChild(inner);
    EXPECT_EQ(inner->ownerObject(), holder.get());

    // Replacing releases the old item.
    holder->setHeld(nullptr);
    // Both links are plain pointers to the holder, so the released item must lose them at once; it
    // may outlive the holder.
    EXPECT_EQ(held->ownerObject(), nullptr);
    EXPECT_EQ(held->eventsNotifier(), nullptr);
}

TEST(ZKTreeItem, DestroyedHolderAndParentLeaveNoDanglingLinks) {
    // Declared outside the block so that both items outlive the holder. Its destruction has to
    // clear their links, or the checks below would find pointers to a destroyed object.
    std::shared_ptr<RecordItem> held, child;
    {
        auto holder = ZKTreeItem::create<HolderItem>();
        held = record("h");
        child = record("c");
        holder->setHeld(held);
        holder->addChild(child);
    }
    EXPECT_EQ(held->ownerObject(), nullptr);
    EXPECT_EQ(held->eventsNotifier(), nullptr);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->eventsNotifier(), nullptr);
}

TEST(ZKTreeItem, SettingAnIdRekeysTheParentAndAnnouncesOnlyRealChanges) {
    auto root = tree("root(a,b)");
    RecordingNotifier notifier;
    root->setEventsNotifier(&notifier);
    auto a = root->childWithId("a");
    a->setID("a");
    EXPECT_TRUE(notifier.calls.empty());
    a->setID("z");
    EXPECT_EQ(root->childWithId("z"), a);
    EXPECT_EQ(root->childWithId("a"), nullptr);
    // The will event still shows the item under "a" and the did event already under "z", so the id
    // changes between the two. Setting the id it already had raised neither.
    EXPECT_EQ(notifier.calls, (std::vector<std::string>{"idWill a a->z", "idDid z a->z"}));
    EXPECT_TRUE(a->isSameId(*record("z")));
    EXPECT_EQ(a->compare(*record("zz")), std::strong_ordering::less);
}

TEST(ZKTreeItem, ValidationGivesLaterDuplicatesNewIdsInDepthFirstOrder) {
    auto root = tree("root(a(x,b),b(x))");
    root->validate(true);
    auto a = root->childWithId("a");
    // The first "x" and the first "b" met keep their ids.
    EXPECT_EQ(a->totalChildAtIndex(0)->ID(), "x");
    EXPECT_EQ(a->totalChildAtIndex(1)->ID(), "b");
    // The walk goes root, a, x, b, then this second child of the root. The "b" inside "a" is met
    // first and keeps its id although it lies deeper, so this one is renamed, and so is its "x".
    auto secondB = root->totalChildAtIndex(1);
    EXPECT_EQ(secondB->ID().size(), 36u);
    EXPECT_EQ(secondB->totalChildAtIndex(0)->ID().size(), 36u);
    // The parent's index follows every repaired id.
    EXPECT_EQ(root->childWithId(secondB->ID()), secondB);
    EXPECT_EQ(root->childWithId("a"), a);
}

TEST(ZKTreeItem, RepairedDuplicateSiblingsStayFoundByTheirIds) {
    // Regression: re-keying the index entry of the second of two equal ids took the first
    // sibling out of the index, so it was no longer found by its id.
    auto root = tree("root(a,q)");
    auto first = root->childWithId("a"), second = root->childWithId("q");
    // Gives both siblings the id "a" after they were indexed under different ids, the state in
    // which validation has to rename one without losing the other.
    second->setID("a");
    root->validate(true);
    EXPECT_EQ(root->childWithId("a"), first);
    EXPECT_NE(second->ID(), "a");
    EXPECT_EQ(root->childWithId(second->ID()), second);
}

TEST(ZKTreeItem, ValidationRepairTable) {
    struct Case {
        const char* name;
        const char* shape;
        // "*" stands for a freshly generated id, whose text cannot be known in advance; the other
        // names must have survived unchanged.
        const char* repaired;
    };
    const Case cases[] = {
        {"siblings of one id", "root(d,d.2,d.3,d.4)", "root(d,*,*,*)"},
        {"empty ids", "root(.1,a,.2)", "root(*,a,*)"},
        {"duplicates on every level", "root(a(a.2,b),b.2(a.3))", "root(a(*,b),*(*))"},
        {"the root's own id below it", "root(root.2,x(root.3))", "root(*,x(*))"},
        {"empty and repeated ids mixed", "root(d(.1,d.2),d.3,.2)", "root(d(*,*),*,*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built with distinct ids, since adding a child repairs them; then "x.2" becomes "x".
        auto root = tree(c.shape);
        RecordingNotifier notifier;
        for (const auto& item : root->allElementsArrayWithRoot(false)) {
            // Cuts the id at the dot: "d.2" becomes "d" and ".1" becomes empty. Without a dot
            // find() gives npos and substr() keeps the whole id.
            item->setID(item->ID().substr(0, item->ID().find('.')));
            item->setEventsNotifier(&notifier);
        }
        // Drops whatever the renames above recorded, so that the count below covers repairs only:
        // "root(d,*,*,*)" has three stars and must give six calls.
        notifier.calls.clear();
        root->validate(true);
        EXPECT_EQ(maskedFreshIds(*root), c.repaired);
        // One will/did pair per renamed item, and every child found by its id in its parent.
        const std::string repaired = c.repaired;
        EXPECT_EQ(notifier.calls.size(), 2 * std::size_t(std::count(repaired.begin(), repaired.end(), '*')));
        for (const auto& item : root->allElementsArrayWithRoot(true)) {
            // Checked on every level, because a repaired id has to be entered anew in the index of
            // the parent that holds the item.
            EXPECT_TRUE(item->childsCollection().isIndexComplete()) << item->ID();
            for (const auto& child : item->childItems())
                EXPECT_EQ(item->childWithId(child->ID()), child);
        }
    }
}

TEST(ZKTreeItem, ValidationSkipsLoadingAndUnloadedSubtrees) {
    auto root = tree("root(a(b),c)");
    root->childWithId("c")->setID("b");
    // While the root is loading, validation leaves the two items named "b" as they are. Loading
    // ends before the second part, so that there only the unloaded "a" can hold the repair back.
    root->beginLoading();
    root->validate(true);
    EXPECT_EQ(render(*root), "root(a(b),b)");
    root->endLoading();

    LogCapture log;
    // One child that still needs reloading is enough to stop the repair: ids not yet loaded could
    // not be compared, so validation logs a warning and renames nothing.
    root->childWithId("a")->setNeedsReloading(true);
    root->validate(true);
    EXPECT_EQ(render(*root), "root(a(b),b)");
    EXPECT_EQ(log.lines.front(), "WARNING::Try to validate IDs but not all child IDs loaded yet");
    EXPECT_FALSE(root->isAllItemsLoaded());
}

TEST(ZKTreeItem, SetupGivesIdsToItemsWithout) {
    auto root = tree("root(a,b)");
    root->childWithId("a")->setID("");
    root->setupIDs();
    EXPECT_EQ(root->totalChildAtIndex(0)->ID().size(), 36u);
}

// One row of the equality table: change alters one or both of two records that start out equal,
// and equal is the answer expected from the first about the second. Only that direction is asked,
// which is why a missing text has one row for each side.
struct EqualityCase {
    const char* name;
    std::function<void(RecordItem&, RecordItem&)> change;
    bool equal;
};

TEST(ZKTreeItem, EqualityTable) {
    const std::vector<EqualityCase> cases = {
        {"numbers within 0.01", [](auto& a, auto& b) { a.setNumber(1.000), b.setNumber(1.005); }, true},
        {"numbers 0.02 apart", [](auto& a, auto& b) { a.setNumber(1.00), b.setNumber(1.02); }, false},
        {"texts differ", [](auto& a, auto&) { a.setText("x"); }, false},
        {"text missing on the receiver", [](auto&, auto& b) { b.setText("x"); }, false},
        {"text missing on the other", [](auto& a, auto&) { a.setText("x"); }, false},
        {"ids differ", [](auto&, auto& b) { b.setID("other"); }, false},
        {"expansion differs", [](auto&, auto& b) { b.setIsExpanded(false); }, false},
        {"hidden and modified do not count", [](auto& a, auto&) { a.setIsHidden(true), a.setModified(true); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = record("r"), b = record("r");
        c.change(*a, *b);
        EXPECT_EQ(a->isEqual(*b), c.equal);
    }
}

TEST(ZKTreeItem, EqualityNeedsExactlyTheSameClass) {
    auto plain = record("r");
    // SubRecordItem has the same keys as RecordItem and gets the same id here, so the class is the
    // only thing left to tell the two apart.
    auto sub = ZKTreeItem::create<SubRecordItem>();
    sub->setID("r");
    EXPECT_FALSE(plain->isEqual(*sub));
    EXPECT_FALSE(sub->isEqual(*plain));
}

TEST(ZKTreeItem, EqualityComparesChildrenAndHeldItemsOnRequest) {
    auto a = tree("r(x,y)"), b = tree("r(x,y)"), c = tree("r(y,x)");
    EXPECT_TRUE(a->isEqual(*b));
    // Children are compared in order, so the same two ids swapped make the trees unequal.
    EXPECT_FALSE(a->isEqual(*c));
    // With the third argument false the differing root ids "r" and "q" do not count.
    EXPECT_TRUE(a->isEqual(*tree("q(x,y)"), true, false));

    auto h1 = ZKTreeItem::create<HolderItem>(), h2 = ZKTreeItem::create<HolderItem>();
    h1->setHeld(record("held"));
    auto other = record("held");
    other->setText("changed");
    h2->setHeld(other);
    EXPECT_FALSE(h1->isEqual(*h2));
    // The second argument false leaves the held items out, so neither a different one nor a
    // missing one matters.
    EXPECT_TRUE(h1->isEqual(*h2, false));
    h2->setHeld(nullptr);
    EXPECT_FALSE(h1->isEqual(*h2));
    EXPECT_TRUE(h1->isEqual(*h2, false));
    // A number within 0.01 of zero on the receiver's side equals a missing value.
    EXPECT_TRUE(h1->isPropertyForKeyEqualForItem(*HolderItem::treeItemClass().key("number"), true, *h2));
}

TEST(ZKTreeItem, CopyIsEqualButNotHidden) {
    auto original = tree("r(a,b(c))");
    auto r = std::static_pointer_cast<RecordItem>(original);
    r->setText("t");
    r->setNumber(3);
    original->setIsHidden(true);
    original->setModified(true);
    original->setChildIdsArray(std::vector<std::string>{"a", "b"});
    auto copy = original->copy();
    EXPECT_NE(copy, original);
    // Holds although the original is hidden and modified, since equality ignores both flags. The
    // copy itself starts visible and unmodified.
    EXPECT_TRUE(copy->isEqual(*original));
    EXPECT_EQ(render(*copy), "r(a,b(c))");
    EXPECT_FALSE(copy->isHidden());
    EXPECT_FALSE(copy->modified());
    EXPECT_FALSE(copy->needsReloading());
    EXPECT_FALSE(copy->isLoading());
    EXPECT_EQ(copy->childIdsArray(), original->childIdsArray());
    EXPECT_EQ(copy->childWithId("b")->parent(), copy.get());
    // The children are copied too and point to the new parent; sharing them would leave one item
    // with two parents.
    EXPECT_NE(copy->childWithId("b"), original->childWithId("b"));
}

TEST(ZKTreeItem, CopyCopiesHeldItemsAndAttachesThem) {
    auto holder = ZKTreeItem::create<HolderItem>();
    holder->setHeld(record("h"));
    auto copy = std::static_pointer_cast<HolderItem>(holder->copy());
    ASSERT_NE(copy->held(), nullptr);
    // The held item is duplicated rather than shared, because an item has a single owner and
    // attaching it to the copy would take it from the original.
    EXPECT_NE(copy->held(), holder->held());
    EXPECT_EQ(copy->held()->ownerObject(), copy.get());
    EXPECT_TRUE(copy->isEqual(*holder));
}

TEST(ZKTreeItem, CopyFromTakesValuesAndOnlyWithDeepTheChildren) {
    auto source = std::static_pointer_cast<RecordItem>(tree("s(a,b)"));
    source->setText("from source");
    source->setIsHidden(true);
    source->setModified(true);
    auto target = std::static_pointer_cast<RecordItem>(tree("t(x)"));
    target->copyFrom(*source, false);
    EXPECT_EQ(target->ID(), "s");
    EXPECT_EQ(target->text(), "from source");
    // A shallow copy takes over id, values and flags but keeps the target's own child "x". That
    // child turns hidden as well, because hiding an item goes down to its children.
    EXPECT_EQ(render(*target), "s~(x~)");
    EXPECT_TRUE(target->modified());

    auto deep = source->copyDeep(true);
    // Unlike copy(), this deep copy keeps the hidden state; "a" and "b" were hidden along with
    // their parent.
    EXPECT_EQ(render(*deep), "s~(a~,b~)");
    EXPECT_TRUE(deep->isEqual(*source));
}

TEST(ZKTreeItem, DeepCopyFromAnItemInsideTheOwnSubtreeEqualsConfiguringWithIt) {
    // Regression: copying deep from one of the item's own children replaced the children, which
    // freed the source, and then read the source's modified flag from freed memory.
    ZKTreeItemPtr copied = tree("r(c(g1,g2),d)"), configured = tree("r(c(g1,g2),d)");
    // Only the tree owns this item, as the temporary shared pointer is gone at the end of the
    // line. Replacing the children of "r" can therefore destroy the source while it is being
    // copied.
    const ZKTreeItem* source = copied->childWithId("c").get();
    copied->copyFrom(*source, true);
    // Here the temporary returned by childWithId() lives until the call ends and keeps the source
    // alive, which makes this tree the yardstick for the one above.
    configured->configureWithItem(*configured->childWithId("c"));
    EXPECT_EQ(render(*copied), "c(g1,g2)");
    EXPECT_EQ(render(*copied), render(*configured));
    EXPECT_TRUE(copied->isEqual(*configured));
    EXPECT_EQ(copied->childWithId("g1")->parent(), copied.get());
}

} // namespace
