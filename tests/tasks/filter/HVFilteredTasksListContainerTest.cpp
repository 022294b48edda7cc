/*
 * Tests a filtered list of tasks: its sort orders, its count of unfinished tasks and the calls it
 * passes on. TaskListSide is both data source and delegate: it supplies tasks and filter, answers
 * lookups by id and writes down requested edits without carrying them out. The fixture fixes
 * calendar and clock and sets the delegate; each test sets the data source itself, after preparing
 * its tasks and filter.
 */
#include "tasks/HVFilteredTasksListContainer.h"

#include "tasks/HVTasksFilter.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagsDataSource.h"

#include <gtest/gtest.h>

namespace {

// Hands over the test's tasks and one filter, finds tasks by id, and records the edits asked of it.
struct TaskListSide : HVFilteredTasksListContainerDataSource, HVFilteredTasksListContainerDelegate {
    // A reference, so tasks a test adds to the source later are seen here as well.
    TagsDataSource& tasks;
    ZKFilterPtr filter = ZKEmptyFilter::emptyFilter();
    std::vector<std::string> edits;

    explicit TaskListSide(TagsDataSource& source) : tasks(source) {}

    // The list asks through such methods whether an optional call is offered; answering true makes
    // it use the one below.
    bool respondsToFilteredContainerSourceItemsArray() const override { return true; }
    ZKTreeItemArray filteredContainerSourceItemsArray(const ZKFilteredContainer&) override {
        return ZKTreeItemArray(tasks.tasks.begin(), tasks.tasks.end());
    }
    bool respondsToFilteredContainerFilter() const override { return true; }
    ZKFilterPtr filteredContainerFilter(const ZKFilteredContainer&) override { return filter; }
    ZKTreeItemPtr filteredTasksListContainerItemByID(const HVFilteredTasksListContainer&,
                                                     std::string_view id) override {
        // Searches all tasks whether or not the filter lets them through, so a filtered-out task
        // is still found.
        for (const auto& task : tasks.tasks)
            if (task->ID() == id) return task;
        return nullptr;
    }

    void filteredTasksListContainerDeleteObject(HVFilteredTasksListContainer&, KTTask& task) override {
        edits.push_back("delete " + task.title());
    }
    void filteredTasksListContainerDeleteObjectsArray(HVFilteredTasksListContainer&,
                                                      const ZKTreeItemArray& items) override {
        // Records just the number of items, so deleting two tasks gives "delete 2".
        edits.push_back("delete " + std::to_string(items.size()));
    }
    void filteredTasksListContainerAddItem(HVFilteredTasksListContainer&) override { edits.push_back("add"); }
    void filteredTasksListContainerAddItemAfterItem(HVFilteredTasksListContainer&, KTTask& task) override {
        edits.push_back("add after " + task.title());
    }
};

std::string titles(const HVFilteredTasksListContainer& list) {
    std::string joined;
    for (const auto& item : list.array())
        joined += (joined.empty() ? "" : ",") + item->title();
    return joined;
}

struct HVFilteredTasksList : PinnedCalendarTest {
    TagsDataSource source;
    // Declared after source, which it refers to, and before list, so the list is destroyed first.
    TaskListSide side{source};
    HVFilteredTasksListContainer list;
    void SetUp() override {
        pin("Europe/Berlin", 2);
        setNow("2024-05-06 12:00:00");
        list.setDelegate(&side);
    }
};

TEST_F(HVFilteredTasksList, SortsByLowerCasedTitleOrByDueDateWithUndatedTasksLast) {
    source.task("banana")->setDueDate(at("2024-05-07 09:00:00"));
    source.task("cherry");
    source.task("Apple")->setDueDate(at("2024-05-06 23:00:00"));
    source.task("apricot")->setDueDate(at("2024-05-06 08:00:00"));
    // Types 0 and 7 leave the source order. Type 1 compares lower-cased titles, so "Apple" comes
    // before "apricot" by its third letter. Type 2 goes by due date: apricot at 08:00 precedes
    // Apple at 23:00 on the same day, and cherry without a date comes last.
    const struct {
        std::int64_t sortType;
        const char* order;
    } cases[] = {
        {0, "banana,cherry,Apple,apricot"},
        {1, "Apple,apricot,banana,cherry"},
        {2, "apricot,Apple,banana,cherry"}, // today, tomorrow, no due date
        {7, "banana,cherry,Apple,apricot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortType);
        list.setSortType(c.sortType);
        // Set again after each sort type, as the titles are then read without a call to update().
        list.setDataSource(&side);
        EXPECT_EQ(titles(list), c.order);
    }
}

TEST_F(HVFilteredTasksList, CountsTheTasksNotDoneOnlyWhenAsked) {
    auto flagged = std::make_shared<HVTasksFilter>();
    flagged->setIsUrgent(true);
    side.filter = flagged;
    for (const char* title : {"one", "two", "three"})
        source.task(title)->setIsUrgent(true);
    source.task("not urgent");
    // The filter asks for urgent tasks, so this finished one stays listed and just drops out of
    // the count.
    source.tasks[0]->setCompletionState(3);
    list.setDataSource(&side);
    EXPECT_EQ(titles(list), "one,two,three");
    EXPECT_EQ(list.activeTasksCount(), 0);
    // The count stays 0 until it is asked for; the update() that follows then gives 3 listed minus
    // 1 done, which is 2.
    list.setNeedCalculateActiveTasks(true);
    list.update();
    EXPECT_EQ(list.activeTasksCount(), 2);
}

TEST_F(HVFilteredTasksList, EditsGoToTheDelegateAndLookupsToTheDataSource) {
    auto first = source.task("first");
    auto hidden = source.task("hidden");
    hidden->setIsInbox(true);
    // With its initial settings this filter leaves out the inbox task, so the data source knows it
    // by id but it has no index in the list.
    side.filter = std::make_shared<HVTasksFilter>();
    list.setDataSource(&side);
    EXPECT_EQ(list.objectByID(hidden->ID()), hidden);
    EXPECT_EQ(list.indexOfObjectByID(first->ID()), 0u);
    EXPECT_EQ(list.indexOfObjectByID(hidden->ID()), ZKNotFound); // known, but filtered out
    EXPECT_EQ(list.indexOfObjectByID("nobody"), ZKNotFound);

    list.addItem();
    list.addNewItemAfterItem(*first);
    list.deleteObject(*first);
    // The earlier deletion was just recorded, so first is still among the source's tasks and can
    // be passed again.
    list.deleteObjectsArray({first, hidden});
    EXPECT_EQ(side.edits, (std::vector<std::string>{"add", "add after first", "delete first", "delete 2"}));

    // A plain delegate and data source are not asked what they do not offer.
    ZKFilteredContainerDelegate plainDelegate;
    ZKFilteredContainerDataSource plainSource;
    list.setDelegate(&plainDelegate);
    list.setDataSource(&plainSource);
    list.addItem();
    EXPECT_EQ(list.objectByID(first->ID()), nullptr);
    // The last addItem reached no recorder, so the four edits from before are all there are.
    EXPECT_EQ(side.edits.size(), 4u);
}

} // namespace
