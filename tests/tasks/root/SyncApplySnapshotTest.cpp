// A sync brings another device's changes into the live tree: a merge applied by what changed, its
// changed lists taking nodes made with the merge on the cache's queue, or a new device's take of
// the server's tree. The live tree's snapshot, which the next save encodes, must then store what
// the live tree holds, and no item may be left loading (it would announce nothing, so its changes
// would never be saved).
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/model/support/TreeIdIndexCheck.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/SeededRandom.h"
#include "tests/tasks/root/DeviceEdits.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string liveBytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

std::string snapshotBytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(*item.snapshot()).bytes;
}

// The ids of the items, held ones included, whose loading has not ended: such an item announces
// nothing, so its changes are never saved.
std::string loadingIds(const ZKTreeItem& item) {
    std::string ids = item.isLoading() ? item.ID() + " " : "";
    for (const auto& child : item.fastEnumerator())
        ids += loadingIds(*child);
    for (const ZKTreeItemClass::Key* key : item.zkClass().treeItemKeys())
        if (const Value held = key->get(item); held.isObject()) ids += loadingIds(*held.object());
    return ids;
}

class SyncApplySnapshot : public ::testing::Test {
  protected:
    FakeScheduler scheduler;
    SeededRandom random{"sync apply snapshot"};
    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot({40, 200, random.seed()});
};

// Syncs merging the other device's edits, with the user's own edits between them.
TEST_F(SyncApplySnapshot, AMergeAppliedWithTheNodesMadeApartLeavesTheSnapshotStoringTheLiveTree) {
    ZKTreeItemPtr shared = root->copy(); // what both devices held at the last sync
    ASSERT_EQ(snapshotBytes(*root), liveBytes(*root));
    for (int step = 0; step < 150; ++step) {
        const bool sync = random.chance(50);
        SCOPED_TRACE("step " + std::to_string(step) + (sync ? ": sync" : ": edit"));
        root->indexTreeIds();
        if (sync) {
            ASSERT_TRUE(applyMergedEdits(*root, *shared, [&](KTLocalDataTreeItem& theirs) {
                editAtRandom(theirs, random, "theirs ");
            }));
            shared = root->copy();
        } else {
            editAtRandom(*root, random, "mine ");
        }
        scheduler.runPending();
        ASSERT_EQ(loadingIds(*root), "");
        ASSERT_EQ(snapshotBytes(*root), liveBytes(*root));
        ASSERT_EQ(treeIdIndexFaults(*root), "");
    }
}

// The live lists' own hooks correct what a merged list holds that the live one may not (records
// out of order, the default task before others, a completed task selected) once the apply has
// given the list the node made with the merge: the snapshot must then store the list as corrected.
TEST_F(SyncApplySnapshot, HooksThatCorrectAListAfterTheApplyLeaveASnapshotStoringTheLiveTree) {
    // Each writes a merged copy as its own hooks would not leave it: they wait, as in a load.
    const std::vector<std::pair<const char*, std::function<void(KTLocalDataTreeItem&)>>> merges = {
        {"a record first that starts last",
         [](KTLocalDataTreeItem& merged) {
             KTPomodorosContainer& records = *merged.tasksList()->pomodorosContainer();
             records.beginLoading();
             records.addChild(records.pomodoroWith(1500, std::nullopt, 2.1e9), 0);
         }},
        {"the default task first",
         [](KTLocalDataTreeItem& merged) {
             KTTasksContainer& tasks = *merged.tasksList()->tasksContainer();
             tasks.beginLoading();
             const ZKTreeItemPtr other = tasks.defaultTask();
             tasks.deleteChild(other.get());
             tasks.addChild(other, 0);
             tasks.addChild(ZKTreeItem::create<KTTask>(), 1);
         }},
        {"a completed task selected",
         [](KTLocalDataTreeItem& merged) {
             KTTasksContainer& tasks = *merged.tasksList()->tasksContainer();
             const auto done = ZKTreeItem::create<KTTask>();
             done->setCompletionState(3);
             tasks.beginLoading();
             tasks.addChild(done, 0);
             tasks.setSelectedTaskId(done->ID());
         }},
    };
    for (const auto& [name, merge] : merges) {
        SCOPED_TRACE(name);
        const ZKTreeItemSnapshot::Ptr frozen = root->snapshot();
        const ZKTreeItemPtr mine = treeOf(*frozen);
        ASSERT_TRUE(mine);
        const ZKTreeItemPtr before = mine->copy();
        merge(static_cast<KTLocalDataTreeItem&>(*mine));
        ZKTreeItemChanges(*before, *mine, frozen.get()).applyTo(*root, *mine);
        scheduler.runPending();
        EXPECT_EQ(loadingIds(*root), "");
        EXPECT_EQ(snapshotBytes(*root), liveBytes(*root));
    }
}

// A new device's first sync takes the server's tree into its live one, lists it holds nothing of
// whole with their read nodes: the live tree must then store what it holds through the user's
// edits, none of its items left loading, and a restart must read back what it stored.
TEST_F(SyncApplySnapshot, AFirstSyncsTakeStoresTheLiveTreeThroughEditsAndARestart) {
    const std::vector<std::pair<const char*, std::function<void(KTLocalDataTreeItem&)>>> devices = {
        {"a new device", [](KTLocalDataTreeItem&) {}},
        // Nothing made its nodes: a new tree that was never stored.
        {"a new device never stored", nullptr},
        {"a new device with a task of its own",
         [](KTLocalDataTreeItem& live) { live.tasksList()->addTaskWithTitle("mine"); }},
        {"a new device with a record of its own",
         [](KTLocalDataTreeItem& live) {
             KTPomodorosContainer& records = *live.tasksList()->pomodorosContainer();
             records.addPomodoro(records.pomodoroWith(1500, std::nullopt, 1.95e9));
         }},
    };
    const ZKTreeItemSnapshot::Ptr server = root->snapshot();
    for (const auto& [name, start] : devices) {
        SCOPED_TRACE(name);
        const auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
        if (start) {
            start(*live);
            (void)live->snapshot();
        }
        const ZKTreeItemPtr read = treeOf(*server);
        ASSERT_TRUE(read);
        ZKTreeItemTakeOver::prepare(*read);
        const bool noRecords = live->tasksList()->pomodorosContainer()->totalChildsCount() == 0;
        const ZKTreeItemSnapshot::Ptr readRecords =
            static_cast<KTLocalDataTreeItem&>(*read).tasksList()->pomodorosContainer()->snapshot();
        ZKTreeItemTakeOver::takeOverMatching(*live, *read);
        EXPECT_EQ(loadingIds(*live), "");
        KTTasksList& list = *live->tasksList();
        KTPomodorosContainer& records = *list.pomodorosContainer();
        // The record list's node (every record's) was made with the read tree: the live tree must
        // not make it again, though the list's held timer was configured in place.
        if (noRecords) {
            EXPECT_EQ(records.snapshot(), readRecords);
        }
        EXPECT_EQ(snapshotBytes(*live), liveBytes(*live));

        const std::vector<std::pair<const char*, std::function<void()>>> edits = {
            {"add a task", [&] { list.addTaskWithTitle("added"); }},
            {"delete a task",
             [&] {
                 list.removeTasksArray(
                     {std::static_pointer_cast<KTTask>(list.tasksContainer()->totalChildAtIndex(0))});
             }},
            {"retitle a task",
             [&] {
                 std::static_pointer_cast<KTTask>(list.tasksContainer()->totalChildAtIndex(1))
                     ->setTitle("renamed");
             }},
            {"record an interval",
             [&] { records.addPomodoro(records.pomodoroWith(1500, std::nullopt, 1.96e9)); }},
            {"edit a record",
             [&] {
                 std::static_pointer_cast<KTPomodoro>(records.totalChildAtIndex(3))
                     ->setCommonTimeInterval(60);
             }},
            {"delete a record", [&] { records.totalChildAtIndex(5)->deleteFromParent(); }},
            {"change the record list's timer", [&] { records.timerObject()->setDuration(1200); }},
            {"change a setting", [&] { live->settings()->setPomodoroLenght(120); }},
        };
        for (const auto& [what, edit] : edits) {
            SCOPED_TRACE(what);
            edit();
            scheduler.runPending();
            EXPECT_EQ(loadingIds(*live), "");
            ASSERT_EQ(snapshotBytes(*live), liveBytes(*live));
        }
        const ZKTreeItemPtr restarted = treeOf(*live->snapshot());
        ASSERT_TRUE(restarted);
        EXPECT_EQ(liveBytes(*restarted), liveBytes(*live));
    }
}

} // namespace
