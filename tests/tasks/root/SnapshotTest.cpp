/*
 * Random edits are made to one generated tree, and after each the encoding of its snapshot is
 * compared byte for byte with a direct encoding of the live tree. Snapshots are taken between the
 * edits, so each later one can reuse nodes of the one before, and a node wrongly kept shows up as
 * differing bytes. Work the edits leave with the scheduler is run before each comparison. Two
 * further tests look at the cost and identity of snapshots: how many nodes one edit rebuilds, and
 * whether idle ticks leave the same snapshot in place.
 */
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKFilterProtocol.h"
#include "model/ZKTreeItemDictionary.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/SeededRandom.h"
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

// The order of the fields matters: root is built from random.seed(), so random must be declared
// before it. Being last, root is also destroyed first, while the scheduler still exists.
class Snapshot : public ::testing::Test {
  protected:
    KTTasksList& list() { return *root->tasksList(); }
    KTPomodorosContainer& records() { return *list().pomodorosContainer(); }
    KTTasksContainer& tasks() { return *list().tasksContainer(); }
    std::vector<std::shared_ptr<KTTask>> allTasks() {
        std::vector<std::shared_ptr<KTTask>> found;
        for (const auto& child : tasks().childItems())
            if (auto task = std::dynamic_pointer_cast<KTTask>(child)) found.push_back(task);
        return found;
    }
    // Gives null for an empty list, so that below() is not asked for a number under zero; callers
    // must check the result.
    template <class T> std::shared_ptr<T> pick(const std::vector<std::shared_ptr<T>>& items) {
        return items.empty() ? nullptr : items[random.below(items.size())];
    }
    std::shared_ptr<KTPomodoro> pickRecord() {
        if (records().totalChildsCount() == 0) return nullptr;
        return std::dynamic_pointer_cast<KTPomodoro>(
            records().totalChildAtIndex(random.below(records().totalChildsCount())));
    }
    // There are only 1000 different words, so over many steps titles, tags and renewed ids can
    // repeat.
    std::string word() { return "w" + std::to_string(random.below(1000)); }

    FakeScheduler scheduler;
    SeededRandom random{"snapshot"};
    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot({40, 200, random.seed()});
};

// After every edit through the model's own operations, a snapshot (reusing what the edit left
// alone) encodes to the bytes of a full encode of the live tree.
TEST_F(Snapshot, AfterEveryEditTheSnapshotEncodesLikeTheLiveTree) {
    // Holds at most one deletion, which waits here until the undo edit puts the task back.
    struct Deleted {
        std::vector<std::shared_ptr<KTTask>> tasks;
        std::vector<std::size_t> positions;
    } deleted;
    const ZKEmptyFilter everything;
    const auto onTask = [&](std::function<void(KTTask&)> edit) {
        // The edit is captured by value because the returned function outlives the parameter it
        // came from; a reference would dangle by the time a step runs it.
        return [this, edit] {
            if (auto t = pick(allTasks())) edit(*t);
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"add a task", [&] { list().addTaskWithTitle(word()); }},
        {"retitle a task", onTask([&](KTTask& t) { t.setTitle(word()); })},
        {"note a task", onTask([&](KTTask& t) { t.setNote(word()); })},
        {"complete a task",
         onTask([&](KTTask& t) {
             list().completeTaskAndUpdateSelected(std::static_pointer_cast<KTTask>(t.shared_from_this()));
         })},
        {"file a task", onTask([&](KTTask& t) {
             t.setIsUrgent(random.chance(50));
             t.setIsInbox(random.chance(50));
         })},
        {"time a task", onTask([&](KTTask& t) {
             t.setRemindMeDate(double(random.below(86'400)));
             t.setAllDayTask(random.chance(50));
         })},
        {"tag a task", onTask([&](KTTask& t) { t.addTag(word()); })},
        {"untag a task", onTask([&](KTTask& t) { if (t.tagsCount()) t.removeTagAtIndex(0); })},
        {"expand or collapse a task", onTask([&](KTTask& t) { t.setIsExpanded(!t.isExpanded()); })},
        {"delete a task",
         [&] {
             auto t = pick(allTasks());
             // While one deletion waits to be undone, a second is skipped, as it would overwrite
             // the first.
             if (!t || deleted.tasks.size()) return;
             // The position is read before the removal below, since it is the place in the
             // container that the undo needs.
             deleted = {{t}, {tasks().totalPositionOf(t.get())}};
             list().removeTasksArray({t});
         }},
        {"undo the deletion",
         [&] {
             if (deleted.tasks.empty()) return;
             list().addTasksArrayIndexesArray(deleted.tasks, deleted.positions);
             deleted = {};
         }},
        {"move a task",
         [&] {
             // The two picks are independent, so the same task can come up twice and be asked to
             // move under itself.
             auto t = pick(allTasks()), under = pick(allTasks());
             if (t && under) list().moveTasksWithIDSArrayUnderItem({t->ID()}, under.get());
         }},
        {"move a task to a type",
         [&] {
             auto t = pick(allTasks()), under = pick(allTasks());
             if (t && under)
                 list().moveTasksArrayToTypeUnderItemWithFilter({t->ID()}, std::int64_t(random.below(4)),
                                                                under.get(), everything);
         }},
        {"record an interval",
         [&] {
             auto t = pick(allTasks());
             // The start is drawn at random from a span of a million seconds, so a new record need
             // not start after those already there. With no task to pick, the record is made
             // without a task id.
             records().addPomodoro(records().pomodoroWith(1500, t ? std::optional(t->ID()) : std::nullopt,
                                                          1.9e9 + double(random.below(1'000'000))));
         }},
        {"edit a record",
         [&] {
             if (auto r = pickRecord()) r->setCommonTimeInterval(double(random.below(3000)));
         }},
        {"delete a record",
         [&] {
             if (auto r = pickRecord()) r->deleteFromParent();
         }},
        {"sort the records", [&] { records().sortPomodoros(); }},
        {"change a setting", [&] { root->settings()->setPomodoroLenght(60 * (1 + random.below(60))); }},
        {"renew a task's id",
         [&] {
             if (auto t = pick(allTasks())) t->setID("renewed-" + word());
         }},
        {"load a changed copy in place",
         [&] {
             auto version = std::dynamic_pointer_cast<KTLocalDataTreeItem>(root->copy());
             auto versionTasks = version->tasksList()->tasksContainer()->childItems();
             if (!versionTasks.empty())
                 if (auto t =
                         std::dynamic_pointer_cast<KTTask>(versionTasks[random.below(versionTasks.size())]))
                     t->setTitle("from the server " + word());
             // The copy also loses all its records, so the load must handle a list that has become
             // empty, not just a changed title.
             version->tasksList()->pomodorosContainer()->deleteAllChilds();
             root->configureWithItem(*version);
         }},
        {"merge a changed copy",
         [&] {
             // The base is copied before either side changes. The version then gets a new task, a
             // title and a setting, and the live tree gets a note; had the note been written
             // first, the base would hold it too and it would not count as a change made here.
             const ZKTreeItemPtr base = root->copy();
             auto version = std::dynamic_pointer_cast<KTLocalDataTreeItem>(root->copy());
             version->tasksList()->addTaskWithTitle("merged " + word());
             auto versionTasks = version->tasksList()->tasksContainer()->childItems();
             if (auto t = std::dynamic_pointer_cast<KTTask>(versionTasks[random.below(versionTasks.size())]))
                 t->setTitle("from the server " + word());
             version->settings()->setRestTime(1 + random.below(30));
             if (auto t = pick(allTasks())) t->setNote("here " + word());
             root->configureTreeItemWithVersionUsingBase(*version, base.get(), ZKTreeItem::mergeOption());
         }},
    };
    // Besides checking the untouched tree, this makes the first snapshot, so that even the first
    // edit is followed by one with earlier nodes to reuse.
    ASSERT_EQ(snapshotBytes(*root), liveBytes(*root));
    for (int step = 0; step < 300; ++step) {
        const auto& [name, edit] = edits[random.below(edits.size())];
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        edit();
        // Work put off by the edit may change the tree again, so it runs before the two encodings
        // are compared.
        scheduler.runPending();
        // Stops at the first mismatch, so the trace names the step and edit that caused it.
        ASSERT_EQ(snapshotBytes(*root), liveBytes(*root));
    }
}

// A snapshot after one edit builds the nodes of the edited item and its ancestors only; the
// earlier snapshot keeps what it held.
TEST_F(Snapshot, OneEditRebuildsOnlyThePathToTheRoot) {
    const auto before = root->snapshot();
    const std::string beforeBytes = ZKTreeItemDictionary::toBinaryPropertyList(*before).bytes;
    auto record = pickRecord();
    ASSERT_TRUE(record);
    // Counts the record itself and each ancestor up to the root. For a record directly in its
    // container that is 4: record, container, task list, root.
    std::size_t depth = 0;
    for (const ZKTreeItem* item = record.get(); item; item = item->parent())
        ++depth;

    // The count is a running total shared by all trees, so only the difference across the next
    // snapshot means anything. It is read after the first snapshot, whose own nodes must not be
    // included.
    const std::size_t built = ZKTreeItemDictionary::snapshotNodesBuilt();
    // Adding to the current value makes sure the stored value really differs.
    record->setCommonTimeInterval(record->commonTimeInterval() + 60);
    const auto after = root->snapshot();
    EXPECT_EQ(ZKTreeItemDictionary::snapshotNodesBuilt() - built, depth);
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*after).bytes, liveBytes(*root));
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*before).bytes, beforeBytes);
    // Shows that the edit reached the stored bytes; otherwise the check of the earlier snapshot
    // would prove nothing.
    EXPECT_NE(beforeBytes, liveBytes(*root));

    // Nothing changed since: the same snapshot, nothing built.
    const std::size_t settled = ZKTreeItemDictionary::snapshotNodesBuilt();
    // Compares the pointers, not the contents: an equal but newly made snapshot would fail.
    EXPECT_EQ(root->snapshot(), after);
    EXPECT_EQ(ZKTreeItemDictionary::snapshotNodesBuilt(), settled);
}

// The application ticks the task list every half second. A merge prepared off the main thread is
// applied only while the live tree still has the snapshot it froze, so an idle timer's ticks must
// leave the tree as it is: each change would make the merge start over.
TEST_F(Snapshot, IdleTicksKeepTheSnapshot) {
    // A first tick and its pending work come before the snapshot, so that anything they settle is
    // not taken for a change by the idle ticks.
    list().tick();
    scheduler.runPending();
    const auto before = root->snapshot();
    // 1200 ticks of 0.5 seconds cover 600 seconds, ten minutes of idling.
    for (int tick = 0; tick < 1200; ++tick) {
        scheduler.advance(0.5);
        list().tick();
    }
    EXPECT_EQ(root->snapshot(), before);
}

} // namespace
