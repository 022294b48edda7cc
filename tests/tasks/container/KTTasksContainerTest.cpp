/*
 * Tests how a task container lists its tasks, picks a selected one, groups completed ones by day
 * and applies and stores its filter. Tasks are added through the fixture, changed directly, and
 * the container's lists and selection are read back. The default task, titled "Other", runs
 * through most cases as the last child and as the fallback selection.
 */
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/tasks/container/ContainerTest.h"

#include <gtest/gtest.h>

using Titles = std::vector<std::string>;

TEST_F(ContainerTest, NewContainerHoldsOnlyTheSelectedDefaultTask) {
    // This container has no data source, so no preference hides its default task.
    auto fresh = ZKTreeItem::create<KTTasksContainer>();
    ASSERT_EQ(fresh->totalChildsCount(), 1u);
    EXPECT_EQ(fresh->totalChildAtIndex(0)->ID(), "KTDefaultTask");
    EXPECT_EQ(titles(fresh->filteredActiveTasksArray()), Titles{"Other"});
    EXPECT_EQ(fresh->selectedTaskId(), "KTDefaultTask");
}

TEST_F(ContainerTest, DefaultTaskStaysLastAndHiddenByPreferenceOnlyLeavesTheToDoLists) {
    addTask("A");
    // One task goes in at the front and others at the end; neither may push the default task from
    // the last place.
    container->addChild(ZKTreeItem::create<KTTask>(), 0);
    addTask("B");
    EXPECT_EQ(container->totalLastObject()->ID(), "KTDefaultTask");
    hideOther = true;
    // Setting the field tells the container nothing, so its cached lists have to be cleared by
    // hand.
    container->clearCahedListsWithOther();
    EXPECT_EQ(titles(container->filteredActiveTasksArray()).back(), "B");
    EXPECT_EQ(titles(container->allActiveTasksArray()).back(), "B");
    EXPECT_EQ(titles(container->allTasksArray()).back(), "Other");
}

TEST_F(ContainerTest, UncountedTaskIsOnlyInTheListWithoutOther) {
    auto task = addTask("Elsewhere");
    task->setIsSyncingWithPomodoro(false);
    EXPECT_EQ(titles(container->allTasksArrayWithoutOther()), Titles{"Elsewhere"});
    EXPECT_EQ(titles(container->allTasksArray()), Titles{"Other"});
    EXPECT_EQ(titles(container->allActiveTasksArray()), Titles{"Other"});
    EXPECT_EQ(titles(container->filteredActiveTasksArray()), Titles{"Other"});
}

TEST_F(ContainerTest, CompletingTheSelectedTaskSelectsTheNextListedOne) {
    // With the default task hidden the list is A, B, C. Completing B selects C, the next one;
    // completing C, with nothing after it, goes back to A; completing A leaves nothing listed, and
    // the default task is selected although hidden.
    hideOther = true;
    auto a = addTask("A");
    auto b = addTask("B");
    auto c = addTask("C");
    container->setSelectedTaskId(b->ID());
    b->setCompletionState(3);
    EXPECT_EQ(container->selectedTaskId(), c->ID());
    c->setCompletionState(3);
    EXPECT_EQ(container->selectedTaskId(), a->ID());
    a->setCompletionState(3);
    EXPECT_EQ(container->selectedTaskId(), "KTDefaultTask");
}

// Here the default task is listed after C, so it is the next one and wins over the earlier A.
TEST_F(ContainerTest, CompletingTheLastTaskSelectsTheListedDefaultTask) {
    addTask("A");
    auto c = addTask("C");
    container->setSelectedTaskId(c->ID());
    c->setCompletionState(3);
    EXPECT_EQ(container->selectedTaskId(), "KTDefaultTask");
}

TEST_F(ContainerTest, UnknownOrDoneSelectionReadsAsTheDefaultTask) {
    container->setSelectedTaskId(std::string("gone"));
    EXPECT_EQ(container->selectedTaskId(), "KTDefaultTask");
    auto a = addTask("A");
    a->setCompletionState(3);
    container->setSelectedTaskId(a->ID());
    // Here the selected task exists but was done before it was selected. After the cache is
    // cleared the stored id itself is the default task's, not just the id read.
    container->clearCache();
    EXPECT_EQ(container->storedSelectedTaskId(), "KTDefaultTask");
}

TEST_F(ContainerTest, CompletedSectionsByDayMostRecentFirst) {
    EXPECT_TRUE(container->completedTasksSectionsArray().empty());
    struct Done {
        const char* title;
        const char* when; // null: no completion time
    };
    for (Done done : {Done{"Today", "2024-05-06 08:00:00"}, Done{"Yesterday", "2024-05-05 21:00:00"},
                      Done{"Midnight", "2024-05-04 00:00:00"}, Done{"Undated", nullptr}}) {
        auto task = addTask(done.title);
        task->setCompletionState(3);
        // Written after the state change, so the time given by the case is the one that stays.
        task->setValueForKey(Value(done.when ? at(done.when) : 0.0), "completionTime");
    }
    auto sections = container->completedTasksSectionsArray();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].timeInterval->startTimeStamp(), at("2024-05-06 00:00:00"));
    EXPECT_EQ(titles(sections[0].tasks), Titles{"Today"});
    EXPECT_EQ(titles(sections[1].tasks), Titles{"Yesterday"});
    // The task with completion time 0.0 gets a section without an interval, placed after the dated
    // ones.
    EXPECT_EQ(sections[2].timeInterval, nullptr);
    EXPECT_EQ(titles(sections[2].tasks), Titles{"Undated"});
}

TEST_F(ContainerTest, SearchTextPostsTwiceOnChangeThenNothingAndSavesTheFilter) {
    int posts = 0;
    // Observes this container alone; the token is removed below because the callback refers to a
    // local variable.
    auto token = NotificationCenter::defaultCenter().addObserver(
        KTTasksContainer::didUpdateSearchResultNotification, container.get(),
        [&](const Notification&) { ++posts; });
    container->setFilteredString("find");
    EXPECT_EQ(posts, 2);
    container->setFilteredString("find");
    EXPECT_EQ(posts, 2);
    // The same text posts nothing through setFilteredString, but this call still posts once,
    // taking the count from 2 to 3.
    container->setFilteredStringCompletion("find", nullptr);
    EXPECT_EQ(posts, 3);
    NotificationCenter::defaultCenter().removeObserver(token);
    // Reads the file rather than the container's filter object, which proves the text was written.
    auto saved = ZKTreeItemPlistFile::itemWithFileName<HVFilterObject>(KTTasksContainer::filterFileName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->string(), "find");
}

TEST_F(ContainerTest, ExcludedTagSurvivesARestartButTheSearchTextDoesNot) {
    auto tagged = addTask("Tagged");
    tagged->addTag("work");
    container->setFilteredString("Tag");
    container->filterObject()->addTag("work");
    // The title contains the searched "Tag", so the excluded tag is what hides the task.
    EXPECT_TRUE(tagged->isHidden());
    // A second container in the same home loads the file the first one wrote. Its search text is
    // an empty string, not a missing one.
    auto restarted = ZKTreeItem::create<KTTasksContainer>();
    restarted->loadOrCreateFilterObject();
    EXPECT_TRUE(restarted->filterObject()->containsTag("work"));
    EXPECT_EQ(restarted->filterObject()->string(), "");
}
