// A sync brings another device's changes into the live tree inside one batch of the task
// container, which filters every task once at its end. What the task list shows after it must be
// what it shows when the same changes come in without a batch.
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::shared_ptr<KTLocalDataTreeItem> treeOf(const ZKTreeItem& item) {
    return std::dynamic_pointer_cast<KTLocalDataTreeItem>(
        ZKTreeItemBinaryRead::itemWithBinaryPropertyList(ZKTreeItemDictionary::toBinaryPropertyList(item).bytes,
                                                         ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                                                         KTLocalDataTreeItem::treeItemClass())
            .item);
}

std::vector<std::shared_ptr<KTTask>> tasksBelow(const ZKTreeItem& item) {
    std::vector<std::shared_ptr<KTTask>> found;
    for (const auto& child : item.fastEnumerator()) {
        if (auto task = std::dynamic_pointer_cast<KTTask>(child)) found.push_back(task);
        for (auto& below : tasksBelow(*child))
            found.push_back(std::move(below));
    }
    return found;
}

// Everything the task screens read: the listed tasks, what the search hides, the selection, the
// completed sections, the counts and each task's tags.
std::string shown(KTLocalDataTreeItem& root) {
    KTTasksContainer& tasks = *root.tasksList()->tasksContainer();
    std::string text = "listed:";
    for (const auto& task : tasks.filteredActiveTasksArray())
        text += " " + task->ID();
    text += "\nhidden:";
    for (const auto& task : tasksBelow(tasks))
        if (task->isHidden()) text += " " + task->ID();
    text += "\nselected: " + tasks.selectedTaskId().value_or("none");
    text += "\ndone:";
    for (const auto& section : tasks.completedTasksSectionsArray())
        for (const auto& task : section.tasks)
            text += " " + task->ID();
    text += "\ncounts: " + std::to_string(tasks.allTasksArray().size()) + " " +
            std::to_string(tasks.allActiveTasksArray().size());
    text += "\ntags:";
    for (const auto& task : tasksBelow(tasks))
        for (const std::string& tag : task->cachedVisibleTagsArray())
            text += " " + task->ID() + "=" + tag;
    return text;
}

// Another device's changes, as its user makes them.
void editAtRandom(KTLocalDataTreeItem& root, SeededRandom& random) {
    KTTasksList& list = *root.tasksList();
    std::vector<std::shared_ptr<KTTask>> tasks;
    for (const auto& task : tasksBelow(*list.tasksContainer()))
        if (!task->isDefaultTask()) tasks.push_back(task);
    const auto pick = [&]() -> std::shared_ptr<KTTask> {
        return tasks.empty() ? nullptr : tasks[random.below(tasks.size())];
    };
    const auto word = [&] { return std::string(random.chance(50) ? "match " : "other ") + std::to_string(random.below(100)); };
    for (int i = 0, edits = 1 + int(random.below(6)); i < edits; ++i) {
        const auto task = pick(), other = pick();
        switch (random.below(8)) {
        case 0:
            tasks.push_back(list.addTaskWithTitle(word()));
            break;
        case 1:
            if (task) task->setTitle(word());
            break;
        case 2:
            if (task && task->parent()) list.completeTaskAndUpdateSelected(task);
            break;
        case 3:
            if (task) task->setCompletionState(0);
            break;
        case 4:
            if (task) task->addTag(word());
            break;
        case 5:
            if (task && task->tagsCount()) task->removeTagAtIndex(0);
            break;
        case 6:
            if (task && task->parent() == list.tasksContainer().get()) list.removeTasksArray({task});
            break;
        case 7:
            if (task && other && task != other) list.moveTasksWithIDSArrayUnderItem({task->ID()}, other.get());
            break;
        }
    }
}

TEST(SyncInABatchTest, TheListShownAfterAMergeInABatchIsTheOneShownWithoutIt) {
    FakeScheduler scheduler;
    SeededRandom random{"merge in a batch"};
    const std::shared_ptr<KTLocalDataTreeItem> batched = makeDesignScaleRoot({40, 100, random.seed()});
    const std::shared_ptr<KTLocalDataTreeItem> plain = treeOf(*batched);
    ASSERT_TRUE(plain);
    for (KTLocalDataTreeItem* root : {batched.get(), plain.get()})
        root->tasksList()->tasksContainer()->setFilteredString("match");
    ZKTreeItemPtr shared = batched->copy();
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const auto version = std::static_pointer_cast<KTLocalDataTreeItem>(shared->copy());
        editAtRandom(*version, random);
        // This device's user selects a task of those listed, as the screen lets them.
        const auto listed = batched->tasksList()->tasksContainer()->filteredActiveTasksArray();
        const std::string selected = listed.empty() ? KTTask::defaultTaskID() : listed[random.below(listed.size())]->ID();
        for (KTLocalDataTreeItem* root : {batched.get(), plain.get()}) {
            root->tasksList()->setSelectedTaskId(selected);
            const ZKTreeItemPtr mine = treeOf(*root);
            const ZKTreeItemPtr before = mine->copy();
            ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*version, shared->copy().get(),
                                                                    ZKTreeItem::mergeOption()));
            const ZKTreeItemChanges changes(*before, *mine);
            if (root == batched.get())
                root->tasksList()->tasksContainer()->performBatch([&] { changes.applyTo(*root, *mine); });
            else
                changes.applyTo(*root, *mine);
        }
        scheduler.runPending();
        ASSERT_EQ(shown(*batched), shown(*plain));
        shared = batched->copy();
    }
}

// A new device's first sync takes the server's tree into its live one, searched already.
TEST(SyncInABatchTest, TheListShownAfterATakeInABatchIsTheOneShownWithoutIt) {
    FakeScheduler scheduler;
    SeededRandom random{"take in a batch"};
    const std::shared_ptr<KTLocalDataTreeItem> server = makeDesignScaleRoot({40, 100, random.seed()});
    for (int i = 0; i < 10; ++i)
        editAtRandom(*server, random);
    const auto batched = ZKTreeItem::create<KTLocalDataTreeItem>();
    const auto plain = ZKTreeItem::create<KTLocalDataTreeItem>();
    for (KTLocalDataTreeItem* root : {batched.get(), plain.get()}) {
        root->tasksList()->tasksContainer()->setFilteredString("match");
        const ZKTreeItemPtr read = treeOf(*server);
        ZKTreeItemTakeOver::prepare(*read);
        if (root == batched.get())
            root->tasksList()->tasksContainer()->performBatch([&] { ZKTreeItemTakeOver::takeOverMatching(*root, *read); });
        else
            ZKTreeItemTakeOver::takeOverMatching(*root, *read);
    }
    scheduler.runPending();
    EXPECT_EQ(shown(*batched), shown(*plain));
    // The search both lists and hides some of the tasks taken.
    EXPECT_FALSE(batched->tasksList()->tasksContainer()->filteredActiveTasksArray().empty());
    EXPECT_NE(shown(*batched).find("hidden: "), std::string::npos);
}

// A device whose tree holds tasks takes another device's change on a copy of its tree made apart
// (with no search of its own), and the live tree, searched, is brought to it by what changed: the
// list then shown is the one a take in place shows.
TEST(SyncInABatchTest, TheListShownAfterATakeAppliedByWhatChangedIsTheOneATakeInPlaceShows) {
    FakeScheduler scheduler;
    SeededRandom random{"take applied by what changed"};
    const std::shared_ptr<KTLocalDataTreeItem> live = makeDesignScaleRoot({40, 100, random.seed()});
    const std::shared_ptr<KTLocalDataTreeItem> inPlace = treeOf(*live);
    ASSERT_TRUE(inPlace);
    for (KTLocalDataTreeItem* root : {live.get(), inPlace.get()})
        root->tasksList()->tasksContainer()->setFilteredString("match");
    for (int step = 0; step < 20; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::shared_ptr<KTLocalDataTreeItem> server = treeOf(*live);
        editAtRandom(*server, random);
        const ZKTreeItemPtr read = treeOf(*server), again = treeOf(*server);
        ZKTreeItemTakeOver::prepare(*read);
        ZKTreeItemTakeOver::prepare(*again);
        inPlace->tasksList()->tasksContainer()->performBatch(
            [&] { ZKTreeItemTakeOver::takeOverMatching(*inPlace, *read); });
        const ZKTreeItemSnapshot::Ptr frozen = live->snapshot();
        const ZKTreeItemPtr mine = treeOf(*live), before = mine->copy();
        ZKTreeItemTakeOver::takeOverMatching(*mine, *again);
        const ZKTreeItemChanges changes(*before, *mine, frozen.get());
        live->tasksList()->tasksContainer()->performBatch([&] { changes.applyTo(*live, *mine); });
        scheduler.runPending();
        ASSERT_EQ(shown(*live), shown(*inPlace));
    }
}

} // namespace
