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
// children of its own takes the read children themselves, at any depth and in held items too.
TEST(TreeTakeOverTest, ALiveTreeKeepsItsItemsAndTakesTheReadChildrenWhereItHasNone) {
    auto group = [](const std::string& id, const std::vector<std::string>& children) {
        auto item = record(id);
        item->setIsGroup(true);
        for (const std::string& child : children)
            item->addChild(record(child));
        return item;
    };
    auto live = ZKTreeItem::create<HolderItem>();
    const auto keep = group("keep", {"k1"}), empty = group("empty", {});
    live->addChild(keep);
    live->addChild(empty);
    const auto held = group("h", {});
    live->setHeld(held);

    auto read = ZKTreeItem::create<HolderItem>();
    read->addChild(group("keep", {"k1", "k2"}));
    const auto readEmpty = group("empty", {"e1", "e2"});
    read->addChild(readEmpty);
    read->addChild(group("fresh", {"n1"}));
    read->setHeld(group("h", {"h1"}));
    read->setNumber(3);
    const std::string stored = bytes(*read);
    const ZKTreeItemArray readChildren = readEmpty->childItems(), readHeldChildren = read->held()->childItems();

    ZKTreeItemTakeOver::takeOverMatching(*live, *read);

    EXPECT_EQ(bytes(*live), stored);
    EXPECT_EQ(live->childWithId("keep"), keep);
    EXPECT_EQ(live->childWithId("empty"), empty);
    EXPECT_EQ(live->held(), held);
    EXPECT_EQ(empty->childItems(), readChildren);
    EXPECT_EQ(held->childItems(), readHeldChildren);
    for (const auto& child : empty->childItems())
        EXPECT_EQ(child->parent(), empty.get());
}

} // namespace
