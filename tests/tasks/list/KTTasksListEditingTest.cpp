/*
 * Exercises the editing side of a task list: adding behind the filter check, pasting, dragging,
 * repeating tasks and moves to urgent. The fixture is also the list's callback, so a test acts on
 * the list or its tasks, answers alerts by button index, steps the fake scheduler and then
 * compares the children as one line of titles. Copies of repeating tasks and reports of urgent
 * tasks are normally deferred, so they show up only once the scheduler has been advanced far
 * enough. Positions are compared among all children, hidden ones included, with the default task
 * "Other" closing the line.
 */
#include "platform/foundation/NotificationCenter.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakePasteboard.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

// Reads the text in the zone of the current calendar, so a pinned calendar has to exist before the
// call. Text that does not fit the pattern gives 0 instead of an error, and a mistyped date then
// shows up as a wrong time rather than as a failed parse.
double at(const std::string& localTime) {
    return Calendar::current()->parse(localTime, kPattern).value_or(0);
}

std::string local(double t) {
    return Calendar::current()->format(t, kPattern);
}

// The separator depends on the text gathered so far: "A" and "B" give "A B", and no titles give an
// empty string. Titles that contain spaces are not marked off, so "New Task A Other" stands for
// three tasks.
std::string joined(const std::vector<std::string>& titles) {
    std::string text;
    for (const auto& title : titles)
        text += (text.empty() ? "" : " ") + title;
    return text;
}

// A task list in a live tree on virtual time (Monday 2024-05-06 12:00 in Berlin), with the alert
// port and the clipboard faked and the root's answers given by the test.
class TasksEditingTest : public ::testing::Test, public KTTasksListCallBack {
  protected:
    // The members are already built when this body runs. The callback is set before observation
    // starts, so the list can ask for its settings from then on, and the filter object is created
    // last because filter() dereferences it without a check.
    TasksEditingTest() {
        list->setCallBack(this);
        list->beginObservation();
        container().loadOrCreateFilterObject();
    }
    // Some tests drop the list themselves, hence the null check; they clear the callback first, as
    // is done here. The callback is this fixture, which must not be called once its own
    // destruction is under way.
    ~TasksEditingTest() override {
        if (list) list->setCallBack(nullptr);
    }

    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }
    void tasksListTasksArrayWasAutomaticallyMovedToUrgent(
        const KTTasksList&, const std::vector<std::shared_ptr<KTTask>>& tasks) override {
        // One entry per call, with the names joined, so a test can tell how many reports came from
        // which tasks each one named.
        reports.push_back(titles(tasks));
    }

    KTTasksContainer& container() const { return *list->tasksContainer(); }
    HVFilterObject& filter() const { return *container().filterObject(); }
    // The index is the count of all children, hidden ones included. The default task still ends up
    // last: adding "A" gives "A Other".
    std::shared_ptr<KTTask> add(const std::shared_ptr<KTTask>& task) {
        container().addChild(task, container().totalChildsCount());
        return task;
    }
    std::shared_ptr<KTTask> add(const std::string& title) { return add(countedTask(title)); }
    // The index counts hidden children too, in step with order() and not with what the filter lets
    // through.
    void removeChildAt(std::size_t index) {
        ZKTreeItemPtr(container().totalChildAtIndex(index))->deleteFromParent();
    }
    static std::string titles(const std::vector<std::shared_ptr<KTTask>>& tasks) {
        std::vector<std::string> result;
        for (const auto& task : tasks)
            result.push_back(task->title());
        return joined(result);
    }
    // Every child of the container, hidden ones included.
    std::string order() const {
        std::vector<std::string> result;
        for (const auto& child : container().childItems())
            result.push_back(child->title());
        return joined(result);
    }
    // A task repeating daily, not yet added; with a lead it (and its next occurrences) stays
    // hidden until an hour before it is due.
    static std::shared_ptr<KTTask> dailyTask(const std::string& title, bool hidden,
                                             const std::string& due = "2024-05-06 18:00:00") {
        auto task = countedTask(title);
        task->setDueDate(at(due));
        task->setRepeatType(1);
        task->setRepeatInterval(1);
        task->setRepeatIntervalUnits(int(CalendarUnit::Day));
        // With the default due time of 18:00 the task comes into view at 17:00, five hours after
        // the fixture's noon, so it starts out hidden. Its next occurrence is due a day later and
        // is hidden as well.
        if (hidden) {
            task->setCreationApproach(1);
            task->setCreationInterval(1);
            task->setCreationIntervalUnits(int(CalendarUnit::Hour));
        }
        return task;
    }
    std::shared_ptr<KTTask> daily(const std::string& title, bool hidden) {
        return add(dailyTask(title, hidden));
    }
    // Null has two meanings here: the task names no next occurrence, or it names an id that the
    // list cannot find. The list is dereferenced, so this must not be called after a test has
    // dropped it.
    std::shared_ptr<KTTask> nextOf(const KTTask& task) const {
        return task.nextRepeatTaskID() ? list->taskByID(*task.nextRepeatTaskID()) : nullptr;
    }

    // The order of these members matters. The scheduler's start time is parsed by at(), which
    // needs the calendar pinned first, and the environment variable takes its value from the
    // folder above it. The list comes last and is therefore destroyed first, while the clock, the
    // fakes and the settings still exist.
    PinnedCalendar calendar{"Europe/Berlin", 2, "en_US"};
    FakeScheduler scheduler{at("2024-05-06 12:00:00")};
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeAlertPort alerts;
    FakePasteboard pasteboard;
    std::vector<std::string> reports;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
};

// ---- The add check ------------------------------------------------------------------------------

TEST_F(TasksEditingTest, ADueDateFilterRefusesAddingUntilTheUserDisablesTheFilters) {
    add("A")->addTag("work");
    filter().setString(std::string("A"));
    filter().addTag("work");
    filter().setDueDateFiltrationOption(HVFilterObject::DueOnDay);

    // Collects every answer, so the sizes checked below also show that each request is answered
    // exactly once.
    std::vector<std::shared_ptr<KTTask>> answers;
    list->addTaskWithCheckAndCompletion([&](std::shared_ptr<KTTask> task) { answers.push_back(task); });
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "To add or paste tasks, you should disable filters first.");
    EXPECT_EQ(alerts.shown()[0].buttons, (std::vector<std::string>{"Disable Filters", "Cancel"}));
    // The argument is the index of the button: 0 is "Disable Filters", 1 is "Cancel". Cancelling
    // still calls the completion, with null, and leaves the children as they were.
    alerts.answer(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], nullptr);
    EXPECT_EQ(order(), "A Other");

    list->addTaskWithCheckAndCompletion([&](std::shared_ptr<KTTask> task) { answers.push_back(task); });
    alerts.answer(0);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_NE(answers[1], nullptr);
    EXPECT_EQ(container().totalChildAtIndex(0), answers[1]);
    EXPECT_EQ(filter().tagsCount(), 0u);
    EXPECT_EQ(filter().dueDateFiltrationOption(), HVFilterObject::DueOff);
    // Disabling the filters clears the tags and the due date option but leaves the search text
    // alone.
    EXPECT_EQ(filter().string(), "A");
}

TEST_F(TasksEditingTest, WithUntaggedTasksExcludedTheOneVisibleTagInUseGoesOntoTheNewTask) {
    add("A")->addTag("home");
    add("B")->addTag("work");
    container().tagsContainer()->addTag("unused");
    // A tag in the filter hides the tasks that carry it, and this special title hides those
    // without tags. With "home" hidden too, a new task stays visible only if it carries "work";
    // "unused" does not count because no task has it.
    filter().addTag(HVNoTagsTag::noTagsTitle());
    filter().addTag("home");

    auto added = list->addTask();
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_TRUE(added->containsTag("work"));
    EXPECT_FALSE(added->isHidden());

    // Two visible tags in use: the new task could carry neither alone.
    filter().removeTagByName("home");
    bool allowed = true;
    list->checkAbilityToAddTaskWithCompletion([&](bool answer) { allowed = answer; });
    EXPECT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(1);
    EXPECT_FALSE(allowed);
}

// The answer is held in an optional around the pointer, so "not answered yet" and "answered with
// no task" stay distinct. The second half relies on this, since there the completion must run and
// must deliver null.
TEST_F(TasksEditingTest, TheAnswerActsOnTheFilterAndListAsTheyAreWhenItComes) {
    add("A")->addTag("home");
    filter().setDueDateFiltrationOption(HVFilterObject::DueOnDay);
    std::optional<std::shared_ptr<KTTask>> answer;
    list->addTaskWithCheckAndCompletion([&](std::shared_ptr<KTTask> task) { answer = task; });
    // Meanwhile timers run and the filter changes.
    scheduler.advance(30);
    // This tag is added while the alert is already open. It has to be gone after the answer as
    // well, so the filters are cleared as they stand then and not as they stood when the alert was
    // shown.
    filter().addTag("home");
    alerts.answer(0);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(filter().tagsCount(), 0u);

    // A list gone by the answer adds nothing and says so.
    filter().setDueDateFiltrationOption(HVFilterObject::DueOnDay);
    answer.reset();
    list->addTaskWithCheckAndCompletion([&](std::shared_ptr<KTTask> task) { answer = task; });
    // The fixture's destructor skips a list that is gone, so the callback is cleared here, before
    // the last use of the pointer.
    list->setCallBack(nullptr);
    list.reset();
    alerts.answer(0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, nullptr);
}

// ---- Pasting ----------------------------------------------------------------------------------------

TEST_F(TasksEditingTest, AnAddWithTheDefaultsPutsANewTaskOfTheFirstTypeAtTheTop) {
    add("A");
    // The numbers are turned into text so that one table can hold all three defaults; the trace
    // then names the row that differs.
    const struct {
        const char* name;
        std::string answer, expected;
    } rows[] = {
        {"title", container().defaultTitleForAdding(), "New Task"},
        {"type", std::to_string(container().defaultTypeForAdding()), "0"},
        {"index", std::to_string(container().defaultIndexForAdding()), "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.answer, row.expected);
    }
    const auto task = container().addTaskAtIndexTypeTitle(container().defaultIndexForAdding(),
                                                          container().defaultTypeForAdding(),
                                                          container().defaultTitleForAdding());
    EXPECT_EQ(order(), "New Task A Other");
    EXPECT_EQ(task->type(), 0);
}

TEST_F(TasksEditingTest, PastedLinesLandAfterTheAnchorAsImportantUrgentTasks) {
    auto a = add("A");
    auto b = add("B");
    add("C");
    b->addTag("later");
    // Hides "B", which makes it the hidden anchor of the third case. A filter by this tag alone
    // raises no question, so every paste below is answered at once.
    filter().addTag("later");
    // Windows line ends: each "\r\n" is one line end, so exactly the tasks "a" and "b".
    pasteboard.setText("a\r\n\r\nb\r\n");
    struct Case {
        const char* name;
        std::shared_ptr<KTTask> anchor;
        const char* expected;
    };
    // The default task keeps the last place, so pasting "after" it means just above it. A hidden
    // anchor counts as no anchor, and the pasted lines then go to the top, in the order of the
    // text.
    const std::vector<Case> cases = {
        {"after A", a, "A a b B C Other"},
        {"after the default task: above it", container().defaultTask(), "A B C a b Other"},
        {"after a hidden task: first", b, "a b A B C Other"},
        {"without anchor: first", nullptr, "a b A B C Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> answer;
        list->pasteTasksAfterTaskCompletion(c.anchor, [&](bool pasted) { answer = pasted; });
        EXPECT_EQ(answer, true);
        EXPECT_EQ(order(), c.expected);
        // Takes the pasted tasks out again so that each case starts from "A B C Other". The
        // lower-case titles tell them from the tasks set up above, so the pasted "b" is not
        // confused with the anchor "B".
        for (const auto& task : container().tasksWithState(0, true))
            if (task->title() == "a" || task->title() == "b") {
                EXPECT_EQ(task->type(), 0);
                EXPECT_TRUE(task->isSyncingWithPomodoro());
                task->deleteFromParent();
            }
    }
}

// The answer says whether the paste was allowed, not whether it added a task: a clipboard without
// text gives true, a cancelled check gives false. Two requests cost one clipboard read in total.
TEST_F(TasksEditingTest, PasteWithoutTextAddsNothingAndARefusedCheckReportsNo) {
    add("A");
    std::vector<bool> answers;
    list->pasteTasksAfterTaskCompletion(nullptr, [&](bool pasted) { answers.push_back(pasted); });
    filter().setDueDateFiltrationOption(HVFilterObject::DueOnDay);
    pasteboard.setText("x");
    list->pasteTasksAfterTaskCompletion(nullptr, [&](bool pasted) { answers.push_back(pasted); });
    alerts.answer(1);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(order(), "A Other");
    EXPECT_EQ(pasteboard.readCount(), 1);
}

// ---- Positions --------------------------------------------------------------------------------------

TEST_F(TasksEditingTest, DraggingPlacesTheTaskAboveOrBelowTheTarget) {
    auto a = add("A");
    add("B");
    auto c = add("C");
    list->moveTasksToTaskAboveFlag(c, a, true);
    EXPECT_EQ(order(), "C A B Other");
    // "A" already sits right below "C", so this drop must leave the order alone. It would go wrong
    // if the place were counted without allowing for the dragged task leaving its old one.
    list->moveTasksToTaskAboveFlag(a, c, false);
    EXPECT_EQ(order(), "C A B Other");
    // Dropping a task on itself is a no-op, so only the next call accounts for the new order. That
    // call takes its anchor from a lookup by id and moves "C" from the top to just below "A".
    list->moveTasksToTaskAboveFlag(c, c, true);
    list->moveTasksToTaskAboveFlag(c, list->taskByID(a->ID()), false);
    EXPECT_EQ(order(), "A C B Other");
}

// A drop that arrives after the dragged task was removed (by sync, meanwhile) put it back.
TEST_F(TasksEditingTest, DroppingATaskNoLongerInTheListChangesNothing) {
    auto a = add("A");
    auto b = add("B");
    // The test's own pointer keeps the task alive after its removal, so the drop receives a valid
    // object without a parent and has to check membership instead of null.
    b->deleteFromParent();
    list->moveTasksToTaskAboveFlag(b, a, true);
    EXPECT_EQ(order(), "A Other");
    EXPECT_EQ(b->parent(), nullptr);
}

// Positions used to be visible positions inserted among all children: every task hidden before the
// anchor moved new and moved tasks that many places up.
TEST_F(TasksEditingTest, TasksHiddenBeforeTheAnchorDoNotShiftNewOrMovedTasks) {
    // The braces guarantee that the calls run from left to right, so the children really are A to
    // E in that order.
    auto tasks = std::vector{add("A"), add("B"), add("C"), add("D"), add("E")};
    const auto& d = tasks[3];
    tasks[1]->addTag("later");
    tasks[2]->addTag("later");
    // "B" and "C" are now hidden, which puts "D" second among the visible tasks but at index 3
    // among all. New tasks therefore belong at index 4; counting visible places would give 2 and
    // land between "B" and "C".
    filter().addTag("later");
    pasteboard.setText("p");

    list->addTaskWithComfigurationBlock([](KTTask& task) { task.setTitle("n"); }, d.get());
    EXPECT_EQ(order(), "A B C D n E Other");
    removeChildAt(4);

    list->pasteTasksAfterTaskCompletion(d, nullptr);
    EXPECT_EQ(order(), "A B C D p E Other");
    removeChildAt(4);

    // The first move leaves "E" where it already is. The second takes "A" from above the anchor,
    // so "D" slips from index 3 to 2 and "A" belongs at 3, not 4.
    list->moveTasksToTaskAboveFlag(tasks[4], d, false);
    EXPECT_EQ(order(), "A B C D E Other");
    list->moveTasksToTaskAboveFlag(tasks[0], d, false);
    EXPECT_EQ(order(), "B C D A E Other");
}

TEST_F(TasksEditingTest, TheNextOccurrenceGoesRightBelowItsTaskEvenWhenTheFilterHidesIt) {
    for (const char* title : {"A", "B", "C"})
        add(title)->addTag("later");
    auto d = daily("D", false);
    add("E");
    filter().addTag("later");
    // Completing "D" now hides it too, so the anchor of its own copy is invisible by the time the
    // copy is made. The copy must still go to index 4, right after "D" at index 3.
    filter().setCompletionStateFilteringOption(HVFilterObject::NotCompletedOnly);

    list->completeTaskAndUpdateSelected(d);
    scheduler.advance(0.3);
    ASSERT_TRUE(d->isHidden());
    EXPECT_EQ(order(), "A B C D D E Other");
    EXPECT_EQ(container().totalChildAtIndex(4), nextOf(*d));
}

// ---- Repeats ------------------------------------------------------------------------------------------

TEST_F(TasksEditingTest, CompletionMakesALinkedFreshCopyBelowTheTaskAfterTheDelay) {
    auto a = daily("A", false);
    add("B");
    a->addTag("home");
    a->setCalendarID(std::string("event-1"));
    std::vector<Value> selections;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        KTTasksContainer::selectTaskNotification, &container(),
        [&](const Notification& note) { selections.push_back(note.userInfo); });

    list->completeTaskAndUpdateSelected(a);
    // The two steps bracket the delay: no copy after 0.2 seconds, one after 0.4. Other tests
    // advance 0.3 to get past it.
    scheduler.advance(0.2);
    EXPECT_EQ(order(), "A B Other");
    scheduler.advance(0.2);
    // The observer writes to a local vector by reference. It is removed before the next ASSERT,
    // which would leave the function early and keep the observer registered with a dangling
    // reference.
    NotificationCenter::defaultCenter().removeObserver(token);

    ASSERT_EQ(order(), "A A B Other");
    auto copy = std::static_pointer_cast<KTTask>(container().totalChildAtIndex(1));
    EXPECT_EQ(nextOf(*a), copy);
    EXPECT_NE(copy->ID(), a->ID());
    // The copy starts as open work: completion state, completion time, calendar id and the link to
    // a next occurrence are all reset, while the due date moves on by one interval, from the 6th
    // to the 7th at 18:00.
    EXPECT_EQ(copy->completionState(), 0);
    EXPECT_EQ(copy->completionTime(), 0);
    EXPECT_EQ(copy->calendarID(), "");
    EXPECT_EQ(copy->nextRepeatTaskID(), std::nullopt);
    EXPECT_EQ(local(copy->dueDate()), "2024-05-07 18:00:00");
    // The tag is held as a child item. The copy needs one with an id of its own, otherwise two
    // items in the tree would share an id.
    ASSERT_EQ(copy->totalChildsCount(), 1u);
    EXPECT_NE(copy->totalChildAtIndex(0)->ID(), a->totalChildAtIndex(0)->ID());
    EXPECT_TRUE(copy->containsTag("home"));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0]["taskID"].text(), copy->ID());
    EXPECT_EQ(selections[0]["taskType"].toInt64(), copy->type());

    auto now = daily("Now", false);
    // With this flag the copy is made within the call that completes the task, so no time is
    // advanced before the check.
    now->setSkipNextTaskCreationDelay(true);
    now->setCompletionState(3);
    EXPECT_TRUE(nextOf(*now));
}

// Three cases: reopened within the delay, no copy is ever made; reopened while the copy is still
// hidden, the copy and the link to it go; reopened once the copy is visible, both stay, since the
// copy is by then a task in its own right.
TEST_F(TasksEditingTest, ReopeningDeletesOnlyAStillHiddenCopy) {
    auto quick = daily("Quick", false);
    quick->setCompletionState(3);
    scheduler.advance(0.1);
    quick->setCompletionState(0);
    scheduler.advance(1);
    EXPECT_EQ(order(), "Quick Other");

    auto hidden = daily("Hidden", true);
    auto shown = daily("Shown", false);
    hidden->setCompletionState(3);
    shown->setCompletionState(3);
    scheduler.advance(0.3);
    ASSERT_EQ(order(), "Quick Hidden Hidden Shown Shown Other");
    hidden->setCompletionState(0);
    shown->setCompletionState(0);
    EXPECT_EQ(order(), "Quick Hidden Shown Shown Other");
    EXPECT_EQ(hidden->nextRepeatTaskID(), std::nullopt);
    EXPECT_TRUE(nextOf(*shown));
}

// The copy's due date is worked out again from the original's: the 6th plus an interval of 2 days
// is the 8th at 18:00, where the first copy had the 7th.
TEST_F(TasksEditingTest, AHiddenCopyFollowsEditsOfItsTask) {
    auto a = daily("A", true);
    a->setCompletionState(3);
    scheduler.advance(0.3);
    auto copy = nextOf(*a);
    ASSERT_TRUE(copy && copy->stillHiddenBeforeDueDate());

    a->setTitle("Water the plants");
    a->setRepeatInterval(2);
    a->addTag("garden");
    EXPECT_EQ(copy->title(), "Water the plants");
    EXPECT_EQ(copy->repeatInterval(), 2u);
    EXPECT_EQ(local(copy->dueDate()), "2024-05-08 18:00:00");
    EXPECT_TRUE(copy->containsTag("garden"));
}

// Synced data can link occurrences in a ring; an edit used to be copied round it until it reached
// the task it came from and deleted that as a hidden, unwanted next occurrence.
TEST_F(TasksEditingTest, EditsStopAtACycleOfHiddenOccurrencesAndNeverDeleteTheirSource) {
    auto a = dailyTask("A", true, "2024-06-01 18:00:00");
    auto b = dailyTask("B", true, "2024-06-01 18:00:00");
    // The links and the completion are set before the tasks join the list, so the ring is in place
    // as loaded data would bring it.
    a->setNextRepeatTaskID(b->ID());
    b->setNextRepeatTaskID(a->ID());
    a->setCompletionState(3);
    add(a);
    add(b);
    ASSERT_TRUE(a->stillHiddenBeforeDueDate() && b->stillHiddenBeforeDueDate());

    a->setTitle("Ring");
    a->setRepeatInterval(2);
    a->setCreationInterval(2);
    // Lets deferred work run out, so that a late deletion or an extra copy would show in the order
    // below. The edit reaches "B" once: June 1 plus 2 days gives June 3.
    scheduler.advance(1);
    EXPECT_EQ(order(), "Ring Ring Other");
    EXPECT_EQ(b->repeatInterval(), 2u);
    EXPECT_EQ(b->creationInterval(), 2u);
    EXPECT_EQ(local(b->dueDate()), "2024-06-03 18:00:00");
    EXPECT_EQ(nextOf(*a), b);
    EXPECT_EQ(nextOf(*b), a);
}

// A task naming itself as its next occurrence used to be deleted by its own reopening.
TEST_F(TasksEditingTest, ATaskIsNeverItsOwnNextOccurrence) {
    auto a = dailyTask("A", true, "2024-06-01 18:00:00");
    a->setNextRepeatTaskID(a->ID());
    a->setCompletionState(3);
    add(a);
    // Reopening deletes a hidden next occurrence, and this task is both hidden and named as its
    // own. It has to stay, also when the deletion is asked for directly below, and the link to
    // itself ends up cleared.
    a->setCompletionState(0);
    EXPECT_EQ(order(), "A Other");
    container().deleteNextTaskIfHidden(*a);
    EXPECT_EQ(order(), "A Other");
    EXPECT_EQ(a->nextRepeatTaskID(), std::nullopt);
}

// Synced data can hold two tasks with one id. A task naming that id as its next occurrence is its
// own next occurrence, but the lookup found its twin, which its reopening then deleted.
TEST_F(TasksEditingTest, ATaskNamingItsOwnIdNeverDeletesATwinWithThatId) {
    auto a = dailyTask("A", true, "2024-06-01 18:00:00");
    auto b = dailyTask("B", true, "2024-06-01 18:00:00");
    a->setCompletionState(3);
    b->setCompletionState(3);
    add(a);
    add(b);
    a->setID(b->ID());
    // Which of the two a lookup finds is left open. The test picks the one not found, because only
    // for that one does its own id lead to the other task.
    const auto found = container().taskByID(b->ID());
    const auto& other = found == a ? b : a;
    other->setNextRepeatTaskID(other->ID());
    other->setCompletionState(0);
    EXPECT_EQ(order(), "A B Other");
}

// Two ways for the deferred copy to lose its ground: the task is removed and released, or the list
// goes while the test still holds the task. Time then passes without effect, and no timer is left
// waiting.
TEST_F(TasksEditingTest, DeferredWorkOfAGoneTaskOrListMakesNothing) {
    auto gone = daily("Gone", false);
    auto kept = daily("Kept", false);
    gone->setCompletionState(3);
    gone->deleteFromParent();
    gone.reset();
    kept->setCompletionState(3);
    list->setCallBack(nullptr);
    list.reset();
    scheduler.advance(1);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// ---- Moves to urgent --------------------------------------------------------------------------------

TEST_F(TasksEditingTest, TasksWaitingForACompletionTurnUrgentAtOnceAndAreReportedOnce) {
    auto a = add("A");
    std::vector<std::shared_ptr<KTTask>> waiting;
    for (const char* title : {"W1", "W2", "W3"}) {
        auto task = add(title);
        task->setType(1);
        task->setMoveToUrgentOnCompletionTaskID(a->ID());
        waiting.push_back(task);
    }
    list->completeTaskAndUpdateSelected(a);
    for (const auto& task : waiting)
        EXPECT_TRUE(task->isUrgent());
    // The type changes at once but the report waits: nothing after 0.3 seconds, one report by 0.6.
    // "W3" leaves the list in between and is missing from the names, so the report covers the
    // tasks still there when it is sent.
    scheduler.advance(0.3);
    EXPECT_TRUE(reports.empty());
    waiting[2]->deleteFromParent();
    scheduler.advance(0.3);
    EXPECT_EQ(reports, std::vector<std::string>{"W1 W2"});
    scheduler.advance(5);
    EXPECT_EQ(reports.size(), 1u);
}

// A task made urgent, put back by the user and made urgent again within the delay (its trigger
// reopened and done again) was named twice in the one report.
TEST_F(TasksEditingTest, ATaskMovedToUrgentTwiceBeforeTheReportIsNamedOnce) {
    auto trigger = add("T");
    auto waiting = add("W");
    waiting->setType(1);
    waiting->setMoveToUrgentOnCompletionTaskID(trigger->ID());
    trigger->setCompletionState(3);
    // The wait for the trigger outlives the first move, so completing the trigger again makes the
    // task urgent a second time. No virtual time passes in between, and both moves fall into one
    // report.
    waiting->setType(1);
    trigger->setCompletionState(0);
    trigger->setCompletionState(3);
    ASSERT_TRUE(waiting->isUrgent());
    scheduler.advance(1);
    EXPECT_EQ(reports, std::vector<std::string>{"W"});
}

TEST_F(TasksEditingTest, ANewOccurrenceWaitsForTheNewestOccurrenceOfItsTrigger) {
    auto trigger = daily("T", false);
    auto later = add("T2");
    trigger->setNextRepeatTaskID(later->ID());
    // A ring in the trigger's chain ends the walk at the task met first.
    later->setNextRepeatTaskID(trigger->ID());
    auto waiting = daily("W", false);
    waiting->setType(1);
    waiting->setMoveToUrgentOnCompletionTaskID(trigger->ID());
    trigger->setCompletionState(3);
    ASSERT_TRUE(waiting->isUrgent());
    waiting->setCompletionState(3);
    scheduler.advance(0.3);
    auto next = nextOf(*waiting);
    ASSERT_TRUE(next);
    // The walk goes from "T" to "T2", finds "T" again and stops, so the copy waits for "T2". It
    // does not inherit the urgency its original had gained; completing "T2" gives it that.
    EXPECT_EQ(next->moveToUrgentOnCompletionTaskID(), later->ID());
    EXPECT_FALSE(next->isUrgent());

    later->setCompletionState(3);
    EXPECT_TRUE(next->isUrgent());
}

} // namespace
