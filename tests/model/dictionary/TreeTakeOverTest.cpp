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

} // namespace
