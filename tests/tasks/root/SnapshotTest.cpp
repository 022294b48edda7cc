#include "bench/support/DesignScaleRoot.h"
#include "model/ZKFilterProtocol.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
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

// The tree a node stores, read as the cache's queue reads a stored copy.
ZKTreeItemPtr treeOf(const ZKTreeItemSnapshot& node) {
    const ZKTreeItemDictionary::DataResult archive = ZKTreeItemDictionary::toNSData(node);
    return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
               std::string_view(reinterpret_cast<const char*>(archive.data.data()), archive.data.size()),
               ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
               KTLocalDataTreeItem::treeItemClass())
        .item;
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
    template <class T> std::shared_ptr<T> pick(const std::vector<std::shared_ptr<T>>& items) {
        return items.empty() ? nullptr : items[random.below(items.size())];
    }
    std::shared_ptr<KTPomodoro> pickRecord() {
        if (records().totalChildsCount() == 0) return nullptr;
        return std::dynamic_pointer_cast<KTPomodoro>(
            records().totalChildAtIndex(random.below(records().totalChildsCount())));
    }
    std::string word() { return "w" + std::to_string(random.below(1000)); }

    using Edits = std::vector<std::pair<const char*, std::function<void()>>>;
    // The user's edits through the model's own operations, and loads and merges in place.
    Edits userEdits();
    // Edits picked at random: after each, a snapshot (reusing what the edit left alone) encodes to
    // the bytes of a full encode of the live tree.
    void editAtRandom(const Edits& edits) {
        ASSERT_EQ(snapshotBytes(*root), liveBytes(*root));
        for (int step = 0; step < 300; ++step) {
            const auto& [name, edit] = edits[random.below(edits.size())];
            SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
            edit();
            scheduler.runPending();
            ASSERT_EQ(snapshotBytes(*root), liveBytes(*root));
            if (HasFailure()) return;
        }
    }

    struct Deleted {
        std::vector<std::shared_ptr<KTTask>> tasks;
        std::vector<std::size_t> positions;
    } deleted;
    const ZKEmptyFilter everything;
    FakeScheduler scheduler;
    SeededRandom random{"snapshot"};
    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot({40, 200, random.seed()});
};

Snapshot::Edits Snapshot::userEdits() {
    const auto onTask = [this](std::function<void(KTTask&)> edit) {
        return [this, edit] {
            if (auto t = pick(allTasks())) edit(*t);
        };
    };
    return {
        {"add a task", [this] { list().addTaskWithTitle(word()); }},
        {"retitle a task", onTask([this](KTTask& t) { t.setTitle(word()); })},
        {"note a task", onTask([this](KTTask& t) { t.setNote(word()); })},
        {"complete a task", onTask([this](KTTask& t) {
             list().completeTaskAndUpdateSelected(std::static_pointer_cast<KTTask>(t.shared_from_this()));
         })},
        {"file a task", onTask([this](KTTask& t) {
             t.setIsUrgent(random.chance(50));
             t.setIsInbox(random.chance(50));
         })},
        {"time a task", onTask([this](KTTask& t) {
             t.setRemindMeDate(double(random.below(86'400)));
             t.setAllDayTask(random.chance(50));
         })},
        {"tag a task", onTask([this](KTTask& t) { t.addTag(word()); })},
        {"untag a task", onTask([this](KTTask& t) {
             if (t.tagsCount()) t.removeTagAtIndex(0);
         })},
        {"expand or collapse a task", onTask([this](KTTask& t) { t.setIsExpanded(!t.isExpanded()); })},
        {"delete a task",
         [this] {
             auto t = pick(allTasks());
             if (!t || deleted.tasks.size()) return;
             deleted = {{t}, {tasks().totalPositionOf(t.get())}};
             list().removeTasksArray({t});
         }},
        {"undo the deletion",
         [this] {
             if (deleted.tasks.empty()) return;
             list().addTasksArrayIndexesArray(deleted.tasks, deleted.positions);
             deleted = {};
         }},
        {"move a task",
         [this] {
             auto t = pick(allTasks()), under = pick(allTasks());
             if (t && under) list().moveTasksWithIDSArrayUnderItem({t->ID()}, under.get());
         }},
        {"move a task to a type",
         [this] {
             auto t = pick(allTasks()), under = pick(allTasks());
             if (t && under)
                 list().moveTasksArrayToTypeUnderItemWithFilter({t->ID()}, std::int64_t(random.below(4)),
                                                                under.get(), everything);
         }},
        {"record an interval",
         [this] {
             auto t = pick(allTasks());
             records().addPomodoro(records().pomodoroWith(1500, t ? std::optional(t->ID()) : std::nullopt,
                                                          1.9e9 + double(random.below(1'000'000))));
         }},
        {"edit a record",
         [this] {
             if (auto r = pickRecord()) r->setCommonTimeInterval(double(random.below(3000)));
         }},
        {"delete a record",
         [this] {
             if (auto r = pickRecord()) r->deleteFromParent();
         }},
        {"sort the records", [this] { records().sortPomodoros(); }},
        {"change a setting", [this] { root->settings()->setPomodoroLenght(60 * (1 + random.below(60))); }},
        {"renew a task's id",
         [this] {
             if (auto t = pick(allTasks())) t->setID("renewed-" + word());
         }},
        {"load a changed copy in place",
         [this] {
             auto version = std::dynamic_pointer_cast<KTLocalDataTreeItem>(root->copy());
             auto versionTasks = version->tasksList()->tasksContainer()->childItems();
             if (!versionTasks.empty())
                 if (auto t =
                         std::dynamic_pointer_cast<KTTask>(versionTasks[random.below(versionTasks.size())]))
                     t->setTitle("from the server " + word());
             version->tasksList()->pomodorosContainer()->deleteAllChilds();
             root->configureWithItem(*version);
         }},
        {"merge a changed copy",
         [this] {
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
}

// After every edit through the model's own operations, a snapshot (reusing what the edit left
// alone) encodes to the bytes of a full encode of the live tree.
TEST_F(Snapshot, AfterEveryEditTheSnapshotEncodesLikeTheLiveTree) {
    editAtRandom(userEdits());
}

// What a sync does with another device's tree: the merge runs on a tree read from the live tree's
// snapshot, on the cache's queue, and the live tree is brought to the result by what changed, its
// changed lists taking the nodes made there. The live tree's later snapshots, with the user's edits
// between syncs, encode as the live tree does, and no item is left loading.
TEST_F(Snapshot, ASyncsMergeAppliedWithNodesMadeApartLeavesTheSnapshotStoringTheLiveTree) {
    ZKTreeItemPtr shared = root->copy(); // what both devices held at the last sync
    const auto otherDevice = [&](KTLocalDataTreeItem& version) {
        KTTasksList& theirs = *version.tasksList();
        std::vector<std::shared_ptr<KTTask>> tasks;
        for (const auto& child : theirs.tasksContainer()->childItems())
            if (auto task = std::dynamic_pointer_cast<KTTask>(child); task && !task->isDefaultTask())
                tasks.push_back(task);
        KTPomodorosContainer& records = *theirs.pomodorosContainer();
        for (int i = 0, edits = 1 + int(random.below(6)); i < edits; ++i) {
            auto task = pick(tasks), other = pick(tasks);
            switch (random.below(9)) {
            case 0:
                tasks.push_back(theirs.addTaskWithTitle("theirs " + word()));
                break;
            case 1:
                if (task) task->setTitle("retitled " + word());
                break;
            case 2:
                if (task) task->addTag(word());
                break;
            case 3:
                if (task && task->tagsCount()) task->removeTagAtIndex(0);
                break;
            case 4:
                if (task && other) theirs.moveTasksWithIDSArrayUnderItem({task->ID()}, other.get());
                break;
            case 5:
                if (task && other)
                    theirs.moveTasksArrayToTypeUnderItemWithFilter(
                        {task->ID()}, std::int64_t(random.below(4)), other.get(), everything);
                break;
            case 6:
                records.addPomodoro(records.pomodoroWith(1500,
                                                         task ? std::optional(task->ID()) : std::nullopt,
                                                         1.9e9 + double(random.below(1'000'000))));
                break;
            case 7:
                if (records.totalChildsCount())
                    records.totalChildAtIndex(random.below(records.totalChildsCount()))->deleteFromParent();
                break;
            case 8:
                version.settings()->setRestTime(1 + random.below(30));
                break;
            }
        }
    };
    const auto sync = [&] {
        const auto version = std::static_pointer_cast<KTLocalDataTreeItem>(shared->copy());
        otherDevice(*version);
        const ZKTreeItemSnapshot::Ptr frozen = root->snapshot();
        const ZKTreeItemPtr mine = treeOf(*frozen);
        ASSERT_TRUE(mine);
        const ZKTreeItemPtr before = mine->copy();
        ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*version, shared->copy().get(),
                                                                ZKTreeItem::mergeOption()));
        ZKTreeItemChanges(*before, *mine, frozen.get()).applyTo(*root, *mine);
        EXPECT_EQ(loadingIds(*root), "");
        shared = root->copy();
    };
    Edits edits = userEdits();
    edits.insert(edits.end(), 4, {"sync", sync});
    editAtRandom(edits);
}

// The live lists' own hooks correct what a merged list holds that the live one may not (records
// out of order, the default task before others, a completed task selected) once the apply has
// given the list the node made with the merge: the snapshot must then store the list as corrected.
TEST_F(Snapshot, HooksThatCorrectAListAfterTheApplyLeaveASnapshotStoringTheLiveTree) {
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
TEST_F(Snapshot, AFirstSyncsTakeStoresTheLiveTreeThroughEditsAndARestart) {
    const std::vector<std::pair<const char*, std::function<void(KTLocalDataTreeItem&)>>> devices = {
        {"a new device", [](KTLocalDataTreeItem&) {}},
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
        start(*live);
        (void)live->snapshot();
        const ZKTreeItemPtr read = treeOf(*server);
        ASSERT_TRUE(read);
        ZKTreeItemTakeOver::prepare(*read);
        ZKTreeItemTakeOver::takeOverMatching(*live, *read);
        EXPECT_EQ(loadingIds(*live), "");
        EXPECT_EQ(snapshotBytes(*live), liveBytes(*live));

        KTTasksList& list = *live->tasksList();
        KTPomodorosContainer& records = *list.pomodorosContainer();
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

// A snapshot after one edit builds the nodes of the edited item and its ancestors only; the
// earlier snapshot keeps what it held.
TEST_F(Snapshot, OneEditRebuildsOnlyThePathToTheRoot) {
    const auto before = root->snapshot();
    const std::string beforeBytes = ZKTreeItemDictionary::toBinaryPropertyList(*before).bytes;
    auto record = pickRecord();
    ASSERT_TRUE(record);
    std::size_t depth = 0;
    for (const ZKTreeItem* item = record.get(); item; item = item->parent())
        ++depth;

    const std::size_t built = ZKTreeItemDictionary::snapshotNodesBuilt();
    record->setCommonTimeInterval(record->commonTimeInterval() + 60);
    const auto after = root->snapshot();
    EXPECT_EQ(ZKTreeItemDictionary::snapshotNodesBuilt() - built, depth);
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*after).bytes, liveBytes(*root));
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*before).bytes, beforeBytes);
    EXPECT_NE(beforeBytes, liveBytes(*root));

    // Nothing changed since: the same snapshot, nothing built.
    const std::size_t settled = ZKTreeItemDictionary::snapshotNodesBuilt();
    EXPECT_EQ(root->snapshot(), after);
    EXPECT_EQ(ZKTreeItemDictionary::snapshotNodesBuilt(), settled);
}

} // namespace
