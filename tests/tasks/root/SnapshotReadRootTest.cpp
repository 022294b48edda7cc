// The persisted root made apart from its snapshot's nodes, as a merge makes it, against the root
// read from the snapshot's encoding: its classes read their stored forms their own way.
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemSnapshotRead.h"
#include "tasks/KTTasksList.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/SeededRandom.h"
#include "tests/tasks/root/StoredLayouts.h"
#include "timer/KTPomodorosContainer.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using Options = ZKTreeItemDictionary::Options;

// The tree, or the reason it was refused.
struct Outcome {
    ZKTreeItemPtr tree;
    std::string refused;
};

template <class Read> Outcome outcomeOf(Read read) {
    try {
        return {read(), {}};
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        return {nullptr, failure.what()};
    }
}

void expectMadeAsRead(const ZKTreeItem& root) {
    const ZKTreeItemSnapshot::Ptr snapshot = root.snapshot();
    const ZKTreeItemClass& receiver = KTLocalDataTreeItem::treeItemClass();
    const Outcome made = outcomeOf(
        [&] { return ZKTreeItemSnapshotRead::itemWithSnapshot(*snapshot, Options::standard(), receiver); });
    const Outcome read = outcomeOf([&] {
        return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
                   ZKTreeItemDictionary::toBinaryPropertyList(*snapshot).bytes, Options::standard(), receiver)
            .item;
    });
    EXPECT_EQ(made.refused, read.refused);
    ASSERT_EQ(bool(made.tree), bool(read.tree));
    if (!made.tree) return;
    EXPECT_TRUE(made.tree->isEqual(*read.tree));
    EXPECT_EQ(storedFormMaskingFreshIds(*made.tree), storedFormMaskingFreshIds(*read.tree));
    // Bound as a read root is: the list's containers and their caches answer alike.
    const auto* madeRoot = dynamic_cast<const KTLocalDataTreeItem*>(made.tree.get());
    const auto* readRoot = dynamic_cast<const KTLocalDataTreeItem*>(read.tree.get());
    ASSERT_TRUE(madeRoot && readRoot);
    ASSERT_TRUE(madeRoot->tasksList()->pomodorosContainer());
    EXPECT_EQ(madeRoot->tasksList()->pomodorosContainer()->totalChildsCount(),
              readRoot->tasksList()->pomodorosContainer()->totalChildsCount());
}

class SnapshotReadRoot : public ::testing::Test {
  protected:
    FakeScheduler scheduler;
};

TEST_F(SnapshotReadRoot, SeededRootsAreMadeAsRead) {
    SeededRandom random("snapshot read root");
    for (int round = 0; round < 4; ++round) {
        const DesignScale scale{int(5 + random.below(60)), int(random.below(500)),
                                random.seed() + std::uint64_t(round)};
        SCOPED_TRACE("tasks " + std::to_string(scale.tasks) + ", records " + std::to_string(scale.records));
        const auto root = makeDesignScaleRoot(scale);
        expectMadeAsRead(*root);
        // As a merge finds it: another device's change taken in, so later nodes share earlier ones.
        std::mt19937 change(unsigned(scale.seed));
        changeOnePercent(*root, change, "other");
        expectMadeAsRead(*root);
    }
}

// Roots read from every stored layout, and roots whose version names the first layout (their class
// reads the whole stored tree) or none at all (refused).
TEST_F(SnapshotReadRoot, RootsOfEveryLayoutAndVersionAreMadeAsRead) {
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE("layout " + std::to_string(version));
        const auto root =
            std::dynamic_pointer_cast<KTLocalDataTreeItem>(ZKTreeItemDictionary::itemWithDictionary(
                StoredLayouts::layout(version), Options::standard(), KTLocalDataTreeItem::treeItemClass()));
        ASSERT_TRUE(root);
        expectMadeAsRead(*root);
    }
    for (const std::int64_t version : {std::int64_t(1), std::int64_t(5), std::int64_t(-7)}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto root = makeDesignScaleRoot({5, 20, 7});
        root->setVersionNumber(version);
        expectMadeAsRead(*root);
    }
}

} // namespace
