// The selected task is stored and synced: every way a sync or the start brings a tree into the
// live one keeps the selection it names, unless that names no active task there.
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "model/ZKTreeItemTakeOver.h"
#include "platform/foundation/PropertyList.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/root/StoredLayouts.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Root = std::shared_ptr<KTLocalDataTreeItem>;

std::string bytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

// Passing the tree through its stored bytes gives the caller a separate tree, already prepared for
// a take, so the item passed in is left as it was and can serve again. The result is null when the
// bytes give no item, so callers check it first.
ZKTreeItemPtr read(const ZKTreeItem& item) {
    ZKTreeItemPtr copy = ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
                             bytes(item), ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                             KTLocalDataTreeItem::treeItemClass())
                             .item;
    if (copy) ZKTreeItemTakeOver::prepare(*copy);
    return copy;
}

// The reference is good only while the tree keeps this container; it does not own it.
KTTasksContainer& tasksOf(const Root& root) {
    return *root->tasksList()->tasksContainer();
}

// A new device's first sync: the server's tree taken into the live one in place.
void takeInPlace(const Root& live, const ZKTreeItem& server) {
    // The take works on this fresh read and not on the server's tree, which the tests go on using
    // for further takes.
    const ZKTreeItemPtr taken = read(server);
    ASSERT_TRUE(taken);
    tasksOf(live).performBatch([&] { ZKTreeItemTakeOver::takeOverMatching(*live, *taken); });
}

// A device holding items: the take is made on a copy and brought over by what changed.
void takeApart(const Root& live, const ZKTreeItem& server) {
    // Frozen before the live tree is read or changed, so that the comparison below is given the
    // state the copy started from.
    const ZKTreeItemSnapshot::Ptr frozen = live->snapshot();
    const ZKTreeItemPtr mine = read(*live), taken = read(server);
    ASSERT_TRUE(mine && taken);
    // The take changes mine itself, so its earlier state has to be copied first. Copied after the
    // take, the two would be equal and no change would reach the live tree.
    const ZKTreeItemPtr before = mine->copy();
    ZKTreeItemTakeOver::takeOverMatching(*mine, *taken);
    const ZKTreeItemChanges changes(*before, *mine, frozen.get());
    // Only the differences between before and mine are applied, in one batch of the live tree's
    // own container.
    tasksOf(live).performBatch([&] { changes.applyTo(*live, *mine); });
}

// Runs four ways of taking a tree against three stored selections, twelve new live trees in all,
// then sends one taken tree back to where it came from. An active task's id must survive; the id
// of a completed task or of no task must give the default task.
TEST(SelectionTakeTest, ATakeKeepsTheSelectionOfTheTreeTakenWhenItNamesAnActiveTask) {
    // Declared ahead of the trees, so it is destroyed after them. Work put off by a take runs only
    // when runPending is called.
    FakeScheduler scheduler;
    const auto server = ZKTreeItem::create<KTLocalDataTreeItem>();
    KTTasksList& serverList = *server->tasksList();
    const std::string chosen = serverList.addTaskWithTitle("chosen")->ID();
    serverList.addTaskWithTitle("another");
    const std::shared_ptr<KTTask> done = serverList.addTaskWithTitle("done");
    // The task stays in the tree but is no longer active, which sets this case apart from an id
    // that no task holds.
    done->setCompletionState(3);
    serverList.setSelectedTaskId(chosen);
    // Shows that the selection holds on the server before any take, so a later mismatch comes from
    // the take.
    ASSERT_EQ(serverList.selectedTaskId(), chosen);

    const std::vector<std::pair<const char*, std::function<void(const Root&, const ZKTreeItem&)>>> ways = {
        {"a new device's first sync", takeInPlace},
        {"the start's load of a working copy",
         [](const Root& live, const ZKTreeItem& server) {
             const ZKTreeItemPtr stored = read(server);
             ASSERT_TRUE(stored);
             ZKTreeItemTakeOver::takeOverTree(*live, *stored);
         }},
        {"a take into a tree holding a task of its own",
         [](const Root& live, const ZKTreeItem& server) {
             // Added before the take, so that the live tree holds an item the server's tree lacks.
             live->tasksList()->addTaskWithTitle("mine");
             takeApart(live, server);
         }},
        {"a merge with a tree of the same base",
         [](const Root& live, const ZKTreeItem& server) {
             takeInPlace(live, server);
             // Both are read from the live tree after the take and before either side adds a task.
             // The three trees thus share their ids, and "theirs" and "ours" are each an addition
             // by one side to the same base.
             const ZKTreeItemPtr base = read(*live), theirs = read(*live);
             static_cast<KTLocalDataTreeItem&>(*theirs).tasksList()->addTaskWithTitle("theirs");
             live->tasksList()->addTaskWithTitle("ours");
             // Read after "ours" was added, so the merge sees it as this side's change; before is
             // copied ahead of the merge, which changes mine in place.
             const ZKTreeItemPtr mine = read(*live), before = mine->copy();
             ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*theirs, base.get(), ZKTreeItem::mergeOption()));
             const ZKTreeItemChanges changes(*before, *mine);
             tasksOf(live).performBatch([&] { changes.applyTo(*live, *mine); });
         }},
    };
    // The selection the taken tree names, and the one the device then holds.
    const std::vector<std::pair<std::string, std::string>> selections = {
        {chosen, chosen},
        {done->ID(), KTTask::defaultTaskID()},
        {"a task no tree holds", KTTask::defaultTaskID()},
    };
    for (const auto& [named, expected] : selections) {
        SCOPED_TRACE("named " + named);
        tasksOf(server).setSelectedTaskId(named);
        for (const auto& [way, take] : ways) {
            SCOPED_TRACE(way);
            // A new live tree for each way, so no selection or task carries over from the way
            // before.
            const auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
            take(live, *server);
            // Lets the work the take put off finish before the selection is read.
            scheduler.runPending();
            EXPECT_EQ(live->tasksList()->selectedTaskId(), expected);
        }
    }

    // The new device's tree goes back to the first device, which keeps its user's choice.
    tasksOf(server).setSelectedTaskId(chosen);
    // The loop left the server naming a task no tree holds, hence the reset above. The roles then
    // turn: the device's tree is the one taken, and the server's tree, which holds items, is the
    // live one.
    const auto device = ZKTreeItem::create<KTLocalDataTreeItem>();
    takeInPlace(device, *server);
    scheduler.runPending();
    ASSERT_EQ(tasksOf(device).storedSelectedTaskId(), chosen);
    takeApart(server, *device);
    scheduler.runPending();
    // Both the selection the list answers with and the one the container stores are checked, as
    // the stored one is what a later sync would carry.
    EXPECT_EQ(serverList.selectedTaskId(), chosen);
    EXPECT_EQ(tasksOf(server).storedSelectedTaskId(), chosen);
}

// A sync bringing a task new to this device, selected on the other, keeps it selected whether it
// comes as a take applied by what changed or as a merge.
TEST(SelectionTakeTest, ASyncBringingANewTaskSelectedKeepsIt) {
    FakeScheduler scheduler;
    const auto server = ZKTreeItem::create<KTLocalDataTreeItem>();
    server->tasksList()->addTaskWithTitle("first");
    // Read before "added" exists, so the device starts without that task and the merge has a base
    // in which it is new.
    const ZKTreeItemPtr base = read(*server);
    ASSERT_TRUE(base);
    const std::string added = server->tasksList()->addTaskWithTitle("added")->ID();
    server->tasksList()->setSelectedTaskId(added);
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "a merge" : "a take");
        const auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
        // Takes a fresh read of the base, which stays unchanged for the second pass and for the
        // merge.
        takeInPlace(live, *base);
        scheduler.runPending();
        if (merged) {
            const ZKTreeItemPtr mine = read(*live), theirs = read(*server);
            const ZKTreeItemPtr before = mine->copy();
            ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*theirs, base.get(), ZKTreeItem::mergeOption()));
            const ZKTreeItemChanges changes(*before, *mine);
            tasksOf(live).performBatch([&] { changes.applyTo(*live, *mine); });
        } else {
            takeApart(live, *server);
        }
        scheduler.runPending();
        EXPECT_EQ(tasksOf(live).storedSelectedTaskId(), added);
    }
}

// A damaged copy whose selected task gets a fresh id when it is read (its id held by an item met
// before it, or empty) kept a selection that no task had, which a save and a second read then
// reset to the default task. The first read answers as the second, whichever way it reads.
TEST(SelectionTakeTest, ASelectedTaskGivenAFreshIdByTheReadLeavesTheDefaultTaskSelected) {
    FakeScheduler scheduler;
    TemporaryHome home;
    using Read = std::function<Root(const std::string& bytes)>;
    const auto fromFile = [&](const std::string& bytes, const auto& read) {
        const std::string path = home.path() + "/copy.plist";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before read opens it. Each call replaces what the last one wrote.
        std::ofstream(path, std::ios::binary) << bytes;
        return read();
    };
    const std::vector<std::pair<const char*, Read>> ways = {
        {"a file read item by item (the working copy, the widget's share)",
         [&](const std::string& bytes) {
             return fromFile(bytes, [&] {
                 return std::dynamic_pointer_cast<KTLocalDataTreeItem>(
                     ZKTreeItemPlistFile::readItem("copy", home.path(), KTLocalDataTreeItem::treeItemClass())
                         .item);
             });
         }},
        {"the start's load of the working copy",
         [&](const std::string& bytes) {
             return fromFile(bytes, [&] {
                 auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
                 const ZKTreeItemPtr stored =
                     ZKTreeItemPlistFile::readItem("copy", home.path(), KTLocalDataTreeItem::treeItemClass()).item;
                 if (!stored) return live;
                 // This read does not go through the helper at the top, so the tree has to be
                 // prepared here before it is taken.
                 ZKTreeItemTakeOver::prepare(*stored);
                 ZKTreeItemTakeOver::takeOverTree(*live, *stored);
                 return live;
             });
         }},
        {"a read into the live tree",
         [&](const std::string& bytes) {
             return fromFile(bytes, [&] {
                 auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
                 // EXPECT and not ASSERT, since a fatal assertion can only stand in a function
                 // returning void and this one returns the tree.
                 EXPECT_FALSE(ZKTreeItemPlistFile::configureWithFile(*live, "copy", home.path()));
                 return live;
             });
         }},
        {"the cloud copy taken whole",
         [](const std::string& bytes) {
             const ZKTreeItemPtr taken = ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
                                             bytes, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                                             KTLocalDataTreeItem::treeItemClass())
                                             .item;
             auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
             if (!taken) return live;
             ZKTreeItemTakeOver::prepare(*taken);
             tasksOf(live).performBatch([&] { ZKTreeItemTakeOver::takeOverMatching(*live, *taken); });
             return live;
         }},
    };
    for (const char* id : {"settings", ""}) {
        SCOPED_TRACE(std::string("the selected task's id \"") + id + "\"");
        // Built anew for each id, so the edits of one pass do not reach the next.
        Value stored = StoredLayouts::layout(6);
        Value& container =
            stored.mutableDictionary()["children"].mutableArray()[2].mutableDictionary()["children"].mutableArray()[0];
        // The selection and the container's first task get the same id, so they match as stored.
        // The read then renames the task, and the selection is left naming an id that is not the
        // task's.
        container.mutableDictionary()["selectedTaskId"] = id;
        container.mutableDictionary()["children"].mutableArray()[0].mutableDictionary()["id"] = id;
        const std::string bytes = PropertyList::encodeBinary(stored).bytes;
        for (const auto& [way, read] : ways) {
            SCOPED_TRACE(way);
            const Root first = read(bytes);
            ASSERT_TRUE(first);
            scheduler.runPending();
            ASSERT_TRUE(tasksOf(first).taskByID("task-write") == nullptr);
            EXPECT_EQ(tasksOf(first).storedSelectedTaskId(), KTTask::defaultTaskID());
            // What the first tree would save is read again the same way. The encoder is called by
            // its full name because the local bytes hides the helper.
            const Root second = read(ZKTreeItemDictionary::toBinaryPropertyList(*first).bytes);
            ASSERT_TRUE(second);
            scheduler.runPending();
            // Compared with the first answer, so a selection that shifts between one read and the
            // next fails here.
            EXPECT_EQ(tasksOf(second).storedSelectedTaskId(), tasksOf(first).storedSelectedTaskId());
        }
    }
}

} // namespace
