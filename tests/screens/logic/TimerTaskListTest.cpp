/*
 * Checks the cached task list behind the timer's task pop-up, using a fake list model whose tasks
 * and selection the tests change directly. A refresh rebuilds the cache when the selected id has
 * moved or after an invalidate; the index, count and entry questions are then answered from that
 * cache. A test that changes tasks under an unchanged selection therefore has to invalidate first.
 */
#include "screens/logic/KTTimerTaskList.h"
#include "tests/support/shell/FakeShellModel.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

class TimerTaskListTest : public ::testing::Test {
  protected:
    TimerTaskListTest() : list(ZKTreeItem::create<FakeTaskListModel>()) {}

    // Refreshes without invalidating, so a second call sees a change only if the selection moved
    // in between.
    std::string titles() {
        taskList.refresh(list.get());
        std::string text;
        for (const auto& task : taskList.tasks())
            text += (text.empty() ? "" : ",") + task.localizedTitle;
        return text;
    }

    std::shared_ptr<FakeTaskListModel> list;
    KTTimerTaskList taskList;
};

TEST_F(TimerTaskListTest, AHiddenSelectedTaskComesFirstAndStaysSelected) {
    list->addFakeTask({"a", "A"});
    list->addFakeTask({"b", "B"});
    list->addFakeTask({"done", "Done"}, false);
    list->selectedId = "done";
    EXPECT_EQ(titles(), "Done,A,B");
    EXPECT_EQ(taskList.selectedIndex(), 0u);

    // Moving the selection is enough to rebuild the list. "Done" was listed only because it was
    // selected, so it drops out and B lands at index 1.
    list->selectedId = "b";
    EXPECT_EQ(titles(), "A,B");
    EXPECT_EQ(taskList.selectedIndex(), 1u);
}

TEST_F(TimerTaskListTest, SelectedIndexFallsBackToTheDefaultTask) {
    list->addFakeTask({"a", "A"});
    const struct {
        std::string selected;
        bool withDefault;
        std::optional<std::size_t> index;
    } cases[] = {
        {"", true, std::nullopt},
        {"a", false, 0},
        {"gone", true, 1},
        {"gone", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected + (c.withDefault ? " with default" : ""));
        if (c.withDefault) list->addFakeTask({"other", "Other", true, true});
        list->selectedId = c.selected;
        // The last two cases both select "gone", so without this the second would still see the
        // removed default task at index 1.
        taskList.invalidate();
        taskList.refresh(list.get());
        EXPECT_EQ(taskList.selectedIndex(), c.index);
        if (c.withDefault) list->removeFakeTask("other");
    }
}

TEST_F(TimerTaskListTest, EntryIsOfferedForAnEmptyListOrOnlyTheDefaultTask) {
    taskList.refresh(list.get());
    EXPECT_TRUE(taskList.offersEntry());
    list->addFakeTask({"other", "Other", true, true});
    list->selectedId = "other";
    taskList.refresh(list.get());
    EXPECT_TRUE(taskList.offersEntry());
    EXPECT_TRUE(taskList.isDefaultTaskSelected());
    list->addFakeTask({"a", "A"});
    // The selection is still "other", so the added task would go unnoticed without this.
    taskList.invalidate();
    taskList.refresh(list.get());
    EXPECT_FALSE(taskList.offersEntry());
    taskList.refresh(nullptr);
    EXPECT_EQ(taskList.taskCount(), 0u);
    EXPECT_TRUE(taskList.offersEntry());
}

// The pop-up asks for every element: building the list on each question read all 10,000 tasks
// 10,000 times per reload.
TEST_F(TimerTaskListTest, TheListIsBuiltAgainOnlyWhenInvalidatedOrTheSelectionMoves) {
    list->addFakeTask({"a", "A"});
    list->addFakeTask({"b", "B"});
    list->selectedId = "a";
    // Stands in for a pop-up asking about its elements one by one: a hundred rounds must cost one
    // read of the model.
    for (int i = 0; i < 100; ++i) {
        taskList.refresh(list.get());
        taskList.taskAtIndex(1);
    }
    EXPECT_EQ(list->filteredReads, 1);
    list->selectedId = "b";
    EXPECT_TRUE(taskList.refresh(list.get()));
    EXPECT_EQ(taskList.selectedIndex(), 1u);
    EXPECT_EQ(list->filteredReads, 2);
    taskList.invalidate();
    taskList.refresh(list.get());
    EXPECT_EQ(list->filteredReads, 3);
}

} // namespace
