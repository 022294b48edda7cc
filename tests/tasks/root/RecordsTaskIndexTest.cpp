// The interval container's per-task index (the task list's completed-interval counts) is kept up to
// date through the user's edits, syncs' applied merges and changes of which tasks count, instead of
// being built anew from every record after each: whatever path it takes, it must list what an index
// built anew from the records lists.
#include "bench/support/DesignScaleRoot.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/SeededRandom.h"
#include "tests/tasks/root/DeviceEdits.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosTaskIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// "task: id id …" per line, tasks in order, so a failure shows every list.
std::string rendered(const KTPomodorosTaskIndex::PomodorosByTaskId& index) {
    std::map<std::string, std::string> lines;
    for (const auto& [task, records] : index)
        for (const auto& record : records)
            lines[task] += " " + record->ID();
    std::string text;
    for (const auto& [task, ids] : lines)
        text += task + ":" + ids + "\n";
    return text;
}

std::string builtAnew(const KTPomodorosContainer& records) {
    return rendered(KTPomodorosTaskIndex(records).byTaskId());
}

std::shared_ptr<KTPomodoro> recordAt(KTPomodorosContainer& records, std::size_t at) {
    return std::static_pointer_cast<KTPomodoro>(records.totalChildAtIndex(at));
}

// Edits of what the index depends on: a record's task, kind, state and start (one made equal to
// another's), a task counted or not in the timer's list, and the records an undo puts back.
void editIndexedAtRandom(KTLocalDataTreeItem& root, SeededRandom& random) {
    KTTasksList& list = *root.tasksList();
    KTPomodorosContainer& records = *list.pomodorosContainer();
    const auto tasks = list.tasksContainer()->childItems();
    const auto task = std::static_pointer_cast<KTTask>(tasks[random.below(tasks.size())]);
    const std::size_t count = records.totalChildsCount();
    if (count == 0) return;
    const auto record = recordAt(records, random.below(count));
    switch (random.below(7)) {
    case 0:
        record->setParentTaskID(random.chance(20) ? std::nullopt : std::optional(task->ID()));
        break;
    case 1:
        record->setIsRest(!record->isRest());
        break;
    case 2:
        record->setCompletionState(record->completionState() == 3 ? 4 : 3);
        break;
    case 3:
        record->setStartTimeStamp(recordAt(records, random.below(count))->startTimeStamp());
        break;
    case 4:
        task->setIsSyncingWithPomodoro(!task->isSyncingWithPomodoro());
        break;
    case 5: {
        // Undone: the deletion of a record, then of a change of its task.
        const std::size_t at = records.totalPositionOf(record.get());
        record->deleteFromParent();
        records.addChild(record, at);
        const Value before = record->valueForKey("parentTaskID");
        record->setParentTaskID(task->ID());
        record->setValueForKey(before, "parentTaskID");
        break;
    }
    case 6:
        // A task of the list deleted with records that name it.
        if (!task->isDefaultTask()) list.removeTasksArray({task});
        break;
    }
}

class RecordsTaskIndex : public ::testing::Test {
  protected:
    FakeScheduler scheduler;
    SeededRandom random{"records task index"};
    std::shared_ptr<KTLocalDataTreeItem> root = makeDesignScaleRoot({40, 400, random.seed()});
    KTPomodorosContainer& records = *root->tasksList()->pomodorosContainer();
    void SetUp() override { root->beginObservation(); } // as the application holds its tree
};

TEST_F(RecordsTaskIndex, TheIndexKeptThroughEditsAndSyncsListsWhatOneBuiltAnewLists) {
    ZKTreeItemPtr shared = root->copy();
    const auto edit = [&](KTLocalDataTreeItem& tree, const char* side) {
        if (random.chance(50)) editAtRandom(tree, random, side);
        for (int i = 0, edits = 1 + int(random.below(3)); i < edits; ++i)
            editIndexedAtRandom(tree, random);
    };
    for (int step = 0; step < 200; ++step) {
        const bool sync = random.chance(50);
        SCOPED_TRACE("step " + std::to_string(step) + (sync ? ": sync" : ": edit"));
        // Read as the task list reads it, so that each step starts from an index to keep.
        ASSERT_EQ(rendered(records.pomodorosArrayByTaskIdDictionary()), builtAnew(records));
        if (sync) {
            ASSERT_TRUE(applyMergedEdits(*root, *shared, [&](KTLocalDataTreeItem& theirs) {
                edit(theirs, "theirs ");
            }));
            shared = root->copy();
        } else {
            edit(*root, "mine ");
        }
        scheduler.runPending();
        ASSERT_EQ(rendered(records.pomodorosArrayByTaskIdDictionary()), builtAnew(records));
    }
}

// Single paths the random walk rarely takes, each from an index just read: a read inside a loading
// bracket, a list loading alone while a record announces a change, the default task, a task put
// back, records added and entered by count.
TEST_F(RecordsTaskIndex, EachPathKeepsTheIndexEqualToOneBuiltAnew) {
    KTTasksList& list = *root->tasksList();
    KTTasksContainer& tasks = *list.tasksContainer();
    // The task of the first completed work record with a task that counts.
    const auto taskOfARecord = [&]() -> std::shared_ptr<KTTask> {
        for (const auto& [id, listed] : records.pomodorosArrayByTaskIdDictionary())
            if (auto task = list.taskByID(id); task && !task->isDefaultTask()) return task;
        return nullptr;
    };
    const auto spliced = [&](double start) {
        records.spliceChildItems({}, {{0, KTPomodorosContainer::pomodoroWith(1500, std::nullopt, start)}});
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a task stops counting, then a read while a splice loads",
         [&] {
             taskOfARecord()->setIsSyncingWithPomodoro(false);
             records.beginLoading();
             spliced(1.0e9);
             records.pomodorosArrayByTaskIdDictionary();
             records.endLoading();
         }},
        {"a record announces a new task while the list loads alone after a splice",
         [&] {
             const auto record = records.pomodorosArrayByTaskIdDictionary().begin()->second.front();
             records.beginLoadingAlone();
             spliced(1.0e9);
             record->setParentTaskID(std::nullopt);
             record->setIsRest(true);
             records.endLoadingAlone();
         }},
        {"the default task stops counting",
         [&] { tasks.defaultTask()->setIsSyncingWithPomodoro(!tasks.defaultTask()->isSyncingWithPomodoro()); }},
        {"a deleted task is put back",
         [&] {
             const auto task = taskOfARecord();
             list.removeTasksArray({task});
             records.pomodorosArrayByTaskIdDictionary();
             tasks.addChild(task);
         }},
        {"a record added for a task",
         [&] { taskOfARecord()->addPomodoro(KTPomodorosContainer::pomodoroWith(1500, std::nullopt, 0)); }},
        {"records entered by count for a task", [&] { taskOfARecord()->addPomodorosCount(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.resetPomodorosArrayByTaskIdDictionary();
        records.pomodorosArrayByTaskIdDictionary();
        c.change();
        scheduler.runPending();
        EXPECT_EQ(rendered(records.pomodorosArrayByTaskIdDictionary()), builtAnew(records));
    }
}

} // namespace
