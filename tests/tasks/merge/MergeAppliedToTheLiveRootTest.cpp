// A sync merges on a copy of the live root and brings the live root to the result by what changed:
// the lists the task screens read from the live task container must follow.
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemChanges.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string idsOf(const KTTasksContainer::TasksArray& tasks) {
    std::string ids;
    for (const auto& task : tasks)
        ids += (ids.empty() ? "" : ",") + task->ID();
    return ids;
}

// A task the other device completed stayed in this device's to-do list after the merge: its
// state was written in place, silently, and the container's cached lists were never dropped.
TEST(MergeAppliedToTheLiveRoot, TheTaskListsFollowValuesTheMergeChanged) {
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
    const ZKTreeItemPtr base = makeDesignScaleRoot({8, 20, 20261216});
    const auto live = std::static_pointer_cast<KTLocalDataTreeItem>(base->copy());
    const auto version = std::static_pointer_cast<KTLocalDataTreeItem>(base->copy());
    KTTasksContainer& tasks = *live->tasksList()->tasksContainer();
    const std::string activeBefore = idsOf(tasks.allActiveTasksArray()); // cached now
    std::shared_ptr<KTTask> completed;
    for (const auto& task : version->tasksList()->tasksContainer()->allTasksArrayWithoutOther())
        if (task->completionState() == 0) {
            completed = task;
            break;
        }
    ASSERT_TRUE(completed);
    ASSERT_NE(activeBefore.find(completed->ID()), std::string::npos);
    completed->setCompletionState(3);

    const ZKTreeItemPtr expected = live->copy();
    ASSERT_TRUE(expected->configureTreeItemWithVersionUsingBase(*version->copy(), base->copy().get(),
                                                                ZKTreeItem::mergeOption()));
    const ZKTreeItemPtr mine = live->copy(), before = mine->copy();
    ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*version, base->copy().get(), ZKTreeItem::mergeOption()));
    ZKTreeItemChanges(*before, *mine).applyTo(*live, *mine);

    ASSERT_TRUE(live->isEqual(*expected));
    EXPECT_EQ(idsOf(tasks.allActiveTasksArray()),
              idsOf(static_cast<KTLocalDataTreeItem&>(*expected).tasksList()->tasksContainer()->allActiveTasksArray()));
    EXPECT_EQ(idsOf(tasks.allActiveTasksArray()).find(completed->ID()), std::string::npos);
}

} // namespace
