/*
 * Makes random edits to a root and merges another side's edits into a live one. The random edits
 * go through the methods of the task list, the record container and the settings. The merge never
 * works on the live root: it runs on a tree read back from the stored form of a snapshot, and the
 * live root then receives the differences between that tree before and after. The caller's shared
 * tree is the merge base and also the start of the other side, so it is copied and stays
 * unchanged.
 */
#include "tests/tasks/root/DeviceEdits.h"

#include "model/ZKFilterProtocol.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/SeededRandom.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <algorithm>
#include <vector>

// The tree a node stores, read as the cache's queue reads a stored copy.
ZKTreeItemPtr treeOf(const ZKTreeItemSnapshot& node) {
    // Kept in a variable because the string_view below points into its bytes and owns nothing;
    // they must last until the read has ended.
    const ZKTreeItemDictionary::DataResult archive = ZKTreeItemDictionary::toNSData(node);
    return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
               std::string_view(reinterpret_cast<const char*>(archive.data.data()), archive.data.size()),
               ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
               KTLocalDataTreeItem::treeItemClass())
        .item;
}

void editAtRandom(KTLocalDataTreeItem& root, SeededRandom& random, const std::string& side) {
    KTTasksList& list = *root.tasksList();
    KTPomodorosContainer& records = *list.pomodorosContainer();
    // The tasks an edit may pick: top-level ones at the start, without the default task. The list
    // is kept in step by hand, so a case that adds or removes a task must update it too.
    std::vector<std::shared_ptr<KTTask>> tasks;
    for (const auto& child : list.tasksContainer()->childItems())
        if (auto task = std::dynamic_pointer_cast<KTTask>(child); task && !task->isDefaultTask())
            tasks.push_back(task);
    // Answers null when no task is left, which is why the cases test task and other before using
    // them.
    const auto pick = [&]() -> std::shared_ptr<KTTask> {
        return tasks.empty() ? nullptr : tasks[random.below(tasks.size())];
    };
    const auto word = [&] { return side + std::to_string(random.below(1000)); };
    const ZKEmptyFilter everything;
    for (int i = 0, edits = 1 + int(random.below(6)); i < edits; ++i) {
        // Drawn anew at each step, even for cases that need neither. Both picks can be the same
        // task.
        const auto task = pick(), other = pick();
        // Stands at 0 when there are no records, where 0 is no valid index; the cases that use it
        // check the count again.
        const std::size_t record = records.totalChildsCount() ? random.below(records.totalChildsCount()) : 0;
        switch (random.below(11)) {
        case 0:
            tasks.push_back(list.addTaskWithTitle(word()));
            break;
        case 1:
            if (task) task->setTitle(word());
            break;
        case 2:
            if (task) task->addTag(word());
            break;
        case 3:
            if (task && task->tagsCount()) task->removeTagAtIndex(0);
            break;
        case 4:
            if (task) list.removeTasksArray({task});
            // Without this a later step could pick the removed task and edit it outside the tree.
            tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
            break;
        case 5:
            if (task && other) list.moveTasksWithIDSArrayUnderItem({task->ID()}, other.get());
            break;
        case 6:
            if (task && other)
                list.moveTasksArrayToTypeUnderItemWithFilter({task->ID()}, std::int64_t(random.below(4)),
                                                             other.get(), everything);
            break;
        case 7:
            // With no task to pick, the record is made without a task id.
            records.addPomodoro(records.pomodoroWith(1500, task ? std::optional(task->ID()) : std::nullopt,
                                                     1.9e9 + double(random.below(1'000'000))));
            break;
        case 8:
            if (records.totalChildsCount())
                std::static_pointer_cast<KTPomodoro>(records.totalChildAtIndex(record))
                    ->setCommonTimeInterval(double(random.below(3000)));
            break;
        case 9:
            if (records.totalChildsCount()) records.totalChildAtIndex(record)->deleteFromParent();
            break;
        case 10:
            root.settings()->setRestTime(1 + random.below(30));
            break;
        }
    }
}

bool applyMergedEdits(KTLocalDataTreeItem& root, const ZKTreeItem& shared,
                      const std::function<void(KTLocalDataTreeItem&)>& theirEdits) {
    // The other side: a copy of the shared tree that takes their edits.
    const auto version = std::static_pointer_cast<KTLocalDataTreeItem>(shared.copy());
    theirEdits(*version);
    const ZKTreeItemSnapshot::Ptr frozen = root.snapshot();
    const ZKTreeItemPtr mine = treeOf(*frozen);
    // Both failures return before anything is applied, so a false answer means this function left
    // the root's content as it was.
    if (!mine) return false;
    // Must be copied before the merge, which writes into mine; afterwards there would be nothing
    // to compare the result with.
    const ZKTreeItemPtr before = mine->copy();
    if (!mine->configureTreeItemWithVersionUsingBase(*version, shared.copy().get(), ZKTreeItem::mergeOption()))
        return false;
    // In a batch of the task list, as the engine applies it. Held: the change may take the container
    // out of the tree.
    const std::shared_ptr<KTTasksContainer> tasks = root.tasksList()->tasksContainer();
    // Compares the tree before and after the merge and brings just those changes to the live root,
    // taking the merged values from mine.
    tasks->performBatch([&] { ZKTreeItemChanges(*before, *mine, frozen.get()).applyTo(root, *mine); });
    return true;
}
