#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"

#include <gtest/gtest.h>

namespace {

std::string bytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

std::shared_ptr<RecordItem> group(const std::string& id, const std::vector<std::string>& children) {
    auto item = record(id);
    item->setIsGroup(true);
    for (const std::string& child : children)
        item->addChild(record(child));
    return item;
}

// A load fills the live root with the tree it read: the root then stores what was read, holds the
// read items themselves (no second copy of a large tree), and announces their changes as its own.
TEST(TreeTakeOverTest, TheLiveRootHoldsTheReadItemsThemselvesAndAnnouncesTheirChanges) {
    const auto read = kindsTree();
    const std::string stored = bytes(*read);
    const ZKTreeItemArray readChildren = read->childItems();
    auto live = ZKTreeItem::create<KindsItem>();
    live->addChild(record("made before the load"));
    RecordingNotifier notifier;
    live->setEventsNotifier(&notifier);
    live->beginObservation();

    ZKTreeItemTakeOver::takeOverTree(*live, *read);

    EXPECT_EQ(bytes(*live), stored);
    EXPECT_EQ(live->childItems(), readChildren);
    for (const auto& child : live->childItems())
        EXPECT_EQ(child->parent(), live.get());
    EXPECT_EQ(read->totalChildsCount(), 0u);

    notifier.calls.clear();
    static_cast<RecordItem&>(*live->childWithId("a")).setText("edited");
    EXPECT_FALSE(notifier.calls.empty());
    live->setEventsNotifier(nullptr);
}

// A server tree taken into a live one the screens hold: the live items stay, and an item without
// children of its own takes the read children themselves, at any depth and in held items too; one
// with children takes those it lacks.
TEST(TreeTakeOverTest, ALiveTreeKeepsItsItemsAndTakesTheReadChildrenWhereItHasNone) {
    auto live = ZKTreeItem::create<HolderItem>();
    const auto keep = group("keep", {"k1"}), empty = group("empty", {});
    live->addChild(keep);
    live->addChild(empty);
    const auto held = group("h", {});
    live->setHeld(held);

    const ZKTreeItemPtr k1 = keep->childWithId("k1");

    auto read = ZKTreeItem::create<HolderItem>();
    const auto readKeep = group("keep", {"k0", "k1", "k2"}), readFresh = group("fresh", {"n1"});
    read->addChild(readKeep);
    const auto readEmpty = group("empty", {"e1", "e2"});
    read->addChild(readEmpty);
    read->addChild(readFresh);
    read->setHeld(group("h", {"h1"}));
    read->setNumber(3);
    const std::string stored = bytes(*read);
    const ZKTreeItemArray readChildren = readEmpty->childItems(), readHeldChildren = read->held()->childItems();
    const ZKTreeItemPtr k0 = readKeep->childWithId("k0"), k2 = readKeep->childWithId("k2");

    ZKTreeItemTakeOver::takeOverMatching(*live, *read);

    EXPECT_EQ(bytes(*live), stored);
    EXPECT_EQ(live->childWithId("keep"), keep);
    EXPECT_EQ(live->childWithId("empty"), empty);
    EXPECT_EQ(live->held(), held);
    EXPECT_EQ(empty->childItems(), readChildren);
    // Beside its own children, a list takes the read ones it lacks, in the read order.
    EXPECT_EQ(keep->childItems(), (ZKTreeItemArray{k0, k1, k2}));
    EXPECT_EQ(live->childWithId("fresh"), readFresh);
    for (const auto& child : keep->childItems())
        EXPECT_EQ(child->parent(), keep.get());
    EXPECT_EQ(held->childItems(), readHeldChildren);
    for (const auto& child : empty->childItems())
        EXPECT_EQ(child->parent(), empty.get());
}

// The live tree's snapshot taken before (each sync stores one) and the read tree's (built where it
// was read) must not leave a stale node: what is stored after the take is the tree taken, and an
// edit of a taken child is announced by the live tree.
TEST(TreeTakeOverTest, ALiveTreeSnapshottedBeforeStoresAndAnnouncesTheTakenChildren) {
    auto live = ZKTreeItem::create<HolderItem>();
    live->addChild(group("outer", {}));
    live->childWithId("outer")->addChild(group("inner", {}));
    live->setHeld(group("h", {}));
    RecordingNotifier notifier;
    live->setEventsNotifier(&notifier);
    live->beginObservation();
    (void)live->snapshot();

    auto read = ZKTreeItem::create<HolderItem>();
    read->addChild(group("outer", {}));
    read->childWithId("outer")->addChild(group("inner", {"r1", "r2"}));
    read->setHeld(group("h", {"h1"}));
    const std::string stored = bytes(*read);
    (void)read->snapshot();

    ZKTreeItemTakeOver::takeOverMatching(*live, *read);

    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, stored);
    notifier.calls.clear();
    auto inner = live->childWithId("outer")->childWithId("inner");
    static_cast<RecordItem&>(*inner->childWithId("r1")).setText("edited");
    EXPECT_FALSE(notifier.calls.empty());
    notifier.calls.clear();
    static_cast<RecordItem&>(*live->held()->childWithId("h1")).setText("edited");
    EXPECT_FALSE(notifier.calls.empty());
    EXPECT_NE(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, stored);
    live->setEventsNotifier(nullptr);
}

} // namespace
