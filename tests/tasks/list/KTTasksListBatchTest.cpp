/*
 * Checks how a task list adds, removes and moves several tasks at once, and what each batch does
 * to the links between tasks. The fixture builds a list with a filter and acts as its callback;
 * tests set up children from a short string, run one operation and compare the resulting order or
 * links as a string. The filter hides tasks with one tag, because positions must count hidden
 * children as well. Most tests are tables that reuse one list, so each row first clears out all
 * children but the default task.
 */
#include "model/ZKFilterProtocol.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

// Splits at any run of whitespace, so a text without words gives an empty vector and the row then
// names no tasks.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// A task list in a live tree on virtual time. Tasks are named by one word, which is also their id;
// a task tagged "hidden" is hidden by the filter.
class TasksBatchTest : public ::testing::Test, public KTTasksListCallBack {
  protected:
    TasksBatchTest() {
        // The list asks its callback for the settings, so the fixture registers itself before
        // anything else is done with the list.
        list->setCallBack(this);
        list->beginObservation();
        // The filter object has to exist before the tag can be added to it. A task is hidden when
        // all of its tags are excluded, so this one tag hides the tasks marked with a star.
        container().loadOrCreateFilterObject();
        container().filterObject()->addTag("hidden");
    }
    // The list holds a plain pointer to this fixture. Clearing it here, before the members are
    // destroyed, keeps the list from calling a fixture that is half gone.
    ~TasksBatchTest() override { list->setCallBack(nullptr); }

    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }

    KTTasksContainer& container() const { return *list->tasksContainer(); }
    static std::shared_ptr<KTTask> task(const std::string& name) {
        auto task = countedTask(name);
        task->setID(name);
        return task;
    }
    // "A X *H" adds A, X and a hidden H, in that order, before the default task.
    void addTasks(const std::string& names) {
        for (auto name : words(names)) {
            const bool hidden = name[0] == '*';
            auto added = task(hidden ? name.substr(1) : name);
            if (hidden) added->addTag("hidden");
            // The default task is the last child, so count - 1 is the index just above it. With
            // only the default task present the first name goes to 0, the next to 1, and so on,
            // which keeps the names in order.
            container().addChild(added, container().totalChildsCount() - 1);
        }
    }
    std::shared_ptr<KTTask> byID(const std::string& id) const { return list->taskByID(id); }
    // Every child, hidden ones included.
    std::string order() const {
        std::string text;
        for (const auto& child : container().childItems())
            text += (text.empty() ? "" : " ") + child->title();
        return text;
    }
    // "A>B" for each task whose next occurrence is set.
    std::string links() const {
        std::string text;
        for (const auto& child : container().childItems())
            if (auto* task = dynamic_cast<KTTask*>(child.get()); task && task->nextRepeatTaskID())
                text += (text.empty() ? "" : " ") + task->ID() + ">" + *task->nextRepeatTaskID();
        return text;
    }

    PinnedCalendar calendar{"Europe/Berlin", 2, "en_US"};
    FakeScheduler scheduler;
    // The folder is declared before the variable that takes its path, and both before the settings
    // and the list, since members are created in this order and destroyed in reverse.
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
};

// ---- Removing -----------------------------------------------------------------------------------------

TEST_F(TasksBatchTest, RemovingOccurrencesClosesTheChainOrEndsTheRepeatBeforeIt) {
    struct Case {
        const char* name;
        std::int32_t repeatType;
        const char* chain;   // links before
        const char* removed; // ids
        const char* linksAfter;
        bool repeatEnds; // A's end date becomes its due date
    };
    const std::vector<Case> cases = {
        {"middle occurrence", 1, "A>B B>C", "B", "A>C", false},
        {"last occurrence", 1, "A>C", "C", "", true},
        {"last occurrence of a repeat after completion", 5, "A>C", "C", "", false},
        {"two occurrences in a row", 1, "A>B B>C", "B C", "", true},
        {"the same, last one first", 1, "A>B B>C", "C B", "", true},
        // A damaged chain must not make A its own next occurrence.
        {"damaged chain back to the first", 1, "A>B B>A", "B", "", true},
        {"longer damaged chain, one removed", 1, "A>B B>C C>A", "B", "A>C C>A", false},
        {"longer damaged chain, all but the first removed", 1, "A>B B>C C>A", "C B", "", true},
        {"an id given twice", 1, "A>B B>C", "B B", "A>C", false},
    };
    // A due date in the future that all occurrences share, so that an ended repeat can be
    // recognised by an end date equal to it.
    const double due = scheduler.now() + 86400;
    // Every row runs through both entry points, which must treat the links alike.
    for (const bool byIDs : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byIDs ? " (by ids)" : " (by tasks)"));
            for (const auto& child : container().childItems())
                if (child != container().defaultTask()) child->deleteFromParent();
            for (const char* name : {"A", "B", "C"}) {
                auto occurrence = task(name);
                occurrence->setRepeatType(c.repeatType);
                occurrence->setDueDate(due);
                container().addChild(occurrence, container().totalChildsCount() - 1);
            }
            // The ids are one letter long, so "A>B" splits into the id at position 0 and the id
            // from position 2 on.
            for (const auto& link : words(c.chain))
                byID(link.substr(0, 1))->setNextRepeatTaskID(link.substr(2));
            // A done task whose chain ends would make its next occurrence if nothing stopped it.
            byID("A")->setCompletionState(3);

            const auto ids = words(c.removed);
            if (byIDs) {
                list->removeTasksArrayByIDs(ids);
            } else {
                KTTasksList::TasksArray tasks;
                for (const auto& id : ids)
                    tasks.push_back(byID(id));
                list->removeTasksArray(tasks);
            }
            // Lets work that was put off by the removal run, so that a next occurrence made late
            // would be caught by the child count below.
            scheduler.advance(1);
            // Removing B from A>B B>C joins the ends to A>C. If no later occurrence survives, A
            // has no link, and its repeat ends at its own due date; repeat type 5 loses the link
            // but gets no end date.
            EXPECT_EQ(links(), c.linksAfter);
            EXPECT_EQ(byID("A")->endRepeatDate(), c.repeatEnds ? byID("A")->dueDate() : 0);
            // nothing new was made
            EXPECT_EQ(container().totalChildsCount(), 4 - std::set(ids.begin(), ids.end()).size());
        }
}

TEST_F(TasksBatchTest, RemovingATriggerClearsEveryLinkThatWaitedForIt) {
    // U is a second trigger that stays, so the test can tell clearing the links to T from clearing
    // all such links.
    addTasks("T U W1 W2 W3");
    byID("W1")->setMoveToUrgentOnCompletionTaskID("T");
    byID("W2")->setMoveToUrgentOnCompletionTaskID("T");
    byID("W3")->setMoveToUrgentOnCompletionTaskID("U");
    list->removeTasksArray({byID("T")});
    EXPECT_EQ(order(), "U W1 W2 W3 Other");
    EXPECT_FALSE(byID("W1")->moveToUrgentOnCompletionTaskID());
    EXPECT_FALSE(byID("W2")->moveToUrgentOnCompletionTaskID());
    EXPECT_EQ(byID("W3")->moveToUrgentOnCompletionTaskID(), "U");
}

TEST_F(TasksBatchTest, ATaskThatIsNotAChildRemovesNothingAndCutsNoLink) {
    // Removing a copy that only shares a child's id once unlinked the chain and the waiting task,
    // while the child itself stayed.
    addTasks("A B W");
    byID("A")->setNextRepeatTaskID("B");
    byID("W")->setMoveToUrgentOnCompletionTaskID("B");
    // This is a new task with the id B that was never added to the list, so the removal has to go
    // by the object and not by its id.
    list->removeTasksArray({task("B")});
    EXPECT_EQ(order(), "A B W Other");
    EXPECT_EQ(links(), "A>B");
    EXPECT_EQ(byID("W")->moveToUrgentOnCompletionTaskID(), "B");
}

// ---- Adding -------------------------------------------------------------------------------------------

TEST_F(TasksBatchTest, AddedTasksTakePositionsAmongAllChildren) {
    addTasks("A *H B");
    // The item to insert after is itself hidden, yet it still sets the position.
    list->addTasksArrayAfterTaskWithID({task("N1"), task("N2")}, "H");
    EXPECT_EQ(order(), "A H N1 N2 B Other");
    // The indexes apply one after another, each to the list as the earlier insertions left it: M1
    // goes to 1, giving A M1 H N1 N2, and M2 then goes to 3, right after H.
    list->addTasksArrayIndexesArray({task("M1"), task("M2")}, {1, 3});
    EXPECT_EQ(order(), "A M1 H M2 N1 N2 B Other");
    // Each task needs an index. A mismatch throws before anything is inserted, as the unchanged
    // order shows.
    EXPECT_THROW(list->addTasksArrayIndexesArray({task("P")}, {}), std::invalid_argument);
    EXPECT_EQ(order(), "A M1 H M2 N1 N2 B Other");
}

// The batch forms could leave tasks below the default task: it was judged last by its visible
// position, so with a hidden task in the list it was never moved back.
TEST_F(TasksBatchTest, TheDefaultTaskStaysLastAfterEveryBatchOperation) {
    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* expected;
    };
    // Each row aims at a place at or below the default task: an index past the end, or the default
    // task as the item. The tasks must end up directly above it, in spite of the hidden H.
    const std::vector<Case> cases = {
        {"added past the end", [&] { list->addTasksArrayIndexesArray({task("N")}, {99}); }, "A H B N Other"},
        {"added after the default task",
         [&] { list->addTasksArrayAfterTaskWithID({task("N")}, KTTask::defaultTaskID()); }, "A H B N Other"},
        {"moved under the default task",
         [&] { list->moveTasksWithIDSArrayUnderItem({"A"}, container().defaultTask().get()); }, "H B A Other"},
        {"dragged below the default task",
         [&] { list->moveTasksToTaskAboveFlag(byID("A"), container().defaultTask(), false); }, "H B A Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& child : container().childItems())
            if (child != container().defaultTask()) child->deleteFromParent();
        // The operations look up A and the default task only when called, so they find the
        // children made here and not those of the previous row.
        addTasks("A *H B");
        c.operation();
        EXPECT_EQ(order(), c.expected);
    }
}

// ---- Moving -------------------------------------------------------------------------------------------

TEST_F(TasksBatchTest, MovedTasksGoBelowOrAboveTheItemInIdOrder) {
    struct Case {
        const char* name;
        const char* children;
        const char* ids;
        const char* item; // "" for none
        bool above;
        const char* expected;
    };
    // The order of the ids decides the order of the moved tasks, not their old positions. An item
    // that moves too cannot serve as an anchor, so the nearest task that stays takes its place: in
    // A X B Y, moving X and Y under X puts them after A. With no item they go to the top, and
    // unknown or repeated ids are skipped.
    const std::vector<Case> cases = {
        {"under the first", "A X B Y", "X Y", "A", false, "A X Y B Other"},
        {"under, a hidden task before the item", "*H A X B Y", "X Y", "A", false, "H A X Y B Other"},
        {"above, in id order", "A X B Y", "Y X", "B", true, "A Y X B Other"},
        {"above a task after a hidden one", "A *H B X", "X", "B", true, "A H X B Other"},
        {"under a hidden item", "A *H B X", "X", "H", false, "A H X B Other"},
        {"under no item", "A X B Y", "X Y", "", false, "X Y A B Other"},
        {"above no item", "A X B Y", "X Y", "", true, "X Y A B Other"},
        {"under an item that moves too", "A X B Y", "X Y", "X", false, "A X Y B Other"},
        {"above an item that moves too", "A B X Y", "Y X", "X", true, "A B Y X Other"},
        {"unknown and repeated ids", "A X B Y", "Y zz Y", "A", false, "A Y X B Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& child : container().childItems())
            if (child != container().defaultTask()) child->deleteFromParent();
        addTasks(c.children);
        const auto item = *c.item ? byID(c.item) : nullptr;
        if (c.above)
            list->moveTasksWithIDSArrayAboveItem(words(c.ids), item.get());
        else
            list->moveTasksWithIDSArrayUnderItem(words(c.ids), item.get());
        EXPECT_EQ(order(), c.expected);
    }
}

TEST_F(TasksBatchTest, AMovedSelectedTaskStaysSelected) {
    addTasks("A X B Y");
    // Moving may take a task out of its parent and put it back, and the selection has to outlast
    // that.
    list->setSelectedTaskId("X");
    list->moveTasksWithIDSArrayUnderItem({"X", "Y"}, byID("B").get());
    EXPECT_EQ(order(), "A B X Y Other");
    EXPECT_EQ(list->selectedTaskId(), "X");
}

TEST_F(TasksBatchTest, AMoveToATypeIsCheckedAgainstTheFilteredSiblingsBelowTheItem) {
    struct Case {
        const char* name;
        const char* ids;
        const char* item;
        bool matchAll;
        bool expected;
    };
    // A, B, C and D are all of type 3.
    const std::vector<Case> cases = {
        {"item not moved", "B C", "A", true, true},
        {"item the only one moved", "A", "A", true, false},
        {"a passing sibling before the next moved task", "A C", "A", true, true},
        {"the next moved task comes first", "A B", "A", true, false},
        {"the same in reverse id order", "B A", "A", true, false},
        {"no sibling passes", "A C", "A", false, false},
        {"item the last moved, a sibling follows", "A B", "B", true, true},
        {"item the last moved and the last child", "C D", "D", true, false},
    };
    addTasks("A B C D");
    // Left visible, the default task would be a sibling below D, where the last row expects none.
    container().defaultTask()->addTag("hidden"); // keeps "Other" out of the walk
    auto nothing = ZKTreeItem::create<HVFilterObject>();
    nothing->setString(std::string("no title has this"));
    const ZKEmptyFilter everything;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two filters are unrelated types, so one branch is cast to the shared base to give
        // the expression a single type. The result is a reference, so neither filter is copied.
        const ZKFilterProtocol& filter =
            c.matchAll ? static_cast<const ZKFilterProtocol&>(everything) : *nothing;
        EXPECT_EQ(
            list->canMoveTasksArrayToTypeUnderItemWithFilter(words(c.ids), 3, byID(c.item).get(), filter),
            c.expected);
    }
    // Another type: the item has no next moved task of it.
    EXPECT_TRUE(list->canMoveTasksArrayToTypeUnderItemWithFilter({"A", "B"}, 0, byID("A").get(), everything));
}

TEST_F(TasksBatchTest, AMoveToATypeRetypesTheTasksBelowTheItemOrChangesNothing) {
    addTasks("A B C D");
    const ZKEmptyFilter everything;
    // The given order D, B is kept below A, and both tasks take type 0, which means urgent and
    // important. C was not named and keeps its type.
    list->moveTasksArrayToTypeUnderItemWithFilter({"D", "B"}, 0, byID("A").get(), everything);
    EXPECT_EQ(order(), "A D B C Other");
    EXPECT_TRUE(byID("D")->isUrgent() && byID("D")->isImportant());
    EXPECT_TRUE(byID("B")->isUrgent() && byID("B")->isImportant());
    EXPECT_FALSE(byID("C")->isUrgent());

    // The item moves too: the tasks go where it stood, below the nearest sibling that stays.
    list->moveTasksArrayToTypeUnderItemWithFilter({"C", "B"}, 2, byID("B").get(), everything);
    // B and C both leave A D B C, so the nearest sibling that stays above B is D, and the tasks
    // follow it in the order of the ids.
    EXPECT_EQ(order(), "A D C B Other");
    EXPECT_EQ(byID("C")->type(), 2);

    LogCapture log;
    // A is the item and the only task moved, so the check refuses the move. The refusal is logged,
    // and neither the order nor the type of A changes.
    list->moveTasksArrayToTypeUnderItemWithFilter({"A"}, 1, byID("A").get(), everything);
    EXPECT_EQ(log.lines, std::vector<std::string>{"WARNING::Validation before drag does not work."});
    EXPECT_EQ(order(), "A D C B Other");
    EXPECT_EQ(byID("A")->type(), 3);
}

} // namespace
