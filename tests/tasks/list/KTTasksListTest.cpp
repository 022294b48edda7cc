/*
 * Tests the task list as a whole: its two containers, the default task, the selection, the length
 * and recording of work intervals, and the refusal of unusable stored data. The fixture acts as
 * the list's callback and supplies the settings and the choice to hide the default task. Time
 * comes from a fake scheduler, so interval ends can be compared exactly. Many tests add tasks, set
 * the selection and then check where one change leaves it.
 */
#include "tasks/KTTasksList.h"

#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "settings/KTAppSettings.h"
#include "settings/KTWorkType.h"
#include "settings/KTWorkTypesManager.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A task list observed as in a live tree, answered by this test as the persisted root would.
class TasksListTest : public ::testing::Test, public KTTasksListCallBack {
  protected:
    // The 25 set here is in minutes and is the source of the 1500 seconds expected below. Callback
    // and observation come before the filter object, so the list can already reach its settings
    // when the filter is set up.
    TasksListTest() {
        settings->setPomodoroLenght(25);
        list->setCallBack(this);
        list->beginObservation();
        list->tasksContainer()->loadOrCreateFilterObject();
    }
    // The list member is still alive while this body runs. Clearing the callback keeps the list
    // from calling into a fixture that is being destroyed.
    ~TasksListTest() override { list->setCallBack(nullptr); }

    // The list caches what depends on this answer, so tests that change it before adding tasks
    // clear those caches as well.
    bool tasksListShouldHideOther(const KTTasksList&) override { return hideOther; }
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }

    std::shared_ptr<KTTask> addTask(const std::string& title) {
        auto task = countedTask(title);
        list->tasksContainer()->addChild(task, list->tasksContainer()->totalChildsCount());
        return task;
    }

    // The folder must exist before its path goes into the environment variable. The list is
    // declared last, so it is destroyed before the settings and the scheduler it works with.
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
    bool hideOther = false;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
};

} // namespace

TEST_F(TasksListTest, NewListHoldsBothContainersWithTheDefaultTask) {
    ASSERT_EQ(list->totalChildsCount(), 2u);
    EXPECT_EQ(list->totalChildAtIndex(0), list->tasksContainer());
    EXPECT_EQ(list->totalChildAtIndex(1), list->pomodorosContainer());
    EXPECT_TRUE(list->taskByID("KTDefaultTask"));
}

// Both actions leave the default task open and in its container, and both accept null without
// effect, so callers need not check what is selected first.
TEST_F(TasksListTest, DefaultTaskIsNeverCompletedOrRemoved) {
    auto other = list->tasksContainer()->defaultTask();
    list->completeTaskAndUpdateSelected(other);
    list->removeTaskAndUpdateSelected(other);
    list->completeTaskAndUpdateSelected(nullptr);
    list->removeTaskAndUpdateSelected(nullptr);
    EXPECT_EQ(other->completionState(), 0);
    EXPECT_EQ(other->parent(), list->tasksContainer().get());
}

// Files from other devices may hold two tasks with one id: Done and Delete act on the task given,
// whichever copy a lookup by id would find, and the remaining copy stays usable.
TEST_F(TasksListTest, DoneAndDeleteActOnTheTaskGiven) {
    auto first = addTask("First");
    auto second = addTask("Second");
    // From here on a lookup by id cannot tell the two apart, so the checks go by the pointers. In
    // the end only the default task is left, hence a count of 1.
    second->setID(first->ID());
    list->completeTaskAndUpdateSelected(second);
    EXPECT_EQ(second->completionState(), 3);
    EXPECT_EQ(first->completionState(), 0);
    list->removeTaskAndUpdateSelected(second);
    EXPECT_FALSE(second->parent());
    EXPECT_EQ(first->parent(), list->tasksContainer().get());
    list->removeTaskAndUpdateSelected(first);
    EXPECT_FALSE(first->parent());
    EXPECT_EQ(list->tasksContainer()->totalChildsCount(), 1u);
}

TEST_F(TasksListTest, RemovingTheSelectedTaskSelectsTheNextListedOne) {
    // With the default task out of the listing, removing "B" selects "C" below it. "C" is then the
    // last one listed, so its removal falls back to "A" above.
    hideOther = true;
    auto a = addTask("A");
    auto b = addTask("B");
    auto c = addTask("C");
    list->setSelectedTaskId(b->ID());
    list->removeTaskAndUpdateSelected(b);
    EXPECT_EQ(list->selectedTaskId(), c->ID());
    list->removeTaskAndUpdateSelected(c);
    EXPECT_EQ(list->selectedTaskId(), a->ID());
}

TEST_F(TasksListTest, RemovingTheSelectedLastTaskSelectsTheListedDefaultTask) {
    addTask("A");
    // The default task is listed this time and stands below "C", so it is the next one and "A"
    // above is not chosen.
    auto c = addTask("C");
    list->setSelectedTaskId(c->ID());
    list->removeTaskAndUpdateSelected(c);
    EXPECT_EQ(list->selectedTaskId(), "KTDefaultTask");
}

TEST_F(TasksListTest, AddingWhileTheHiddenDefaultTaskIsSelectedSelectsTheFirstTask) {
    hideOther = true;
    list->clearCahedListsWithOther();
    auto a = addTask("A");
    EXPECT_EQ(list->selectedTaskId(), a->ID());
}

// Completing, removing or adding a task may move the selection: work that ended since the last
// tick is recorded first, for the task it ran for.
TEST_F(TasksListTest, AChangeThatMovesTheSelectionRecordsTheWorkThatEndedForTheTaskItRanFor) {
    // Each row is one change that can move the selection. The task passed in is the one that was
    // worked on, except for "add", which ignores it.
    const std::pair<const char*, std::function<void(const std::shared_ptr<KTTask>&)>> changes[] = {
        {"complete", [this](const auto& task) { list->completeTaskAndUpdateSelected(task); }},
        {"remove", [this](const auto& task) { list->removeTaskAndUpdateSelected(task); }},
        {"add", [this](const auto&) { list->addTaskWithCheckAndCompletion([](auto) {}); }},
    };
    hideOther = true; // an added task then takes the selection from the default task
    list->clearCahedListsWithOther();
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        scheduler.advance(3600); // past what the case before recorded
        auto a = addTask("A");
        addTask("B");
        const bool adds = std::string(name) == "add";
        // Adding moves the selection only away from the hidden default task, so in that case the
        // work has to run for the default task. "B" gives the other two changes a task to select
        // next.
        const std::string ranFor = adds ? "KTDefaultTask" : a->ID();
        list->setSelectedTaskId(ranFor);
        auto timer = list->timer();
        timer->resetTimer();
        timer->setIsRest(false);
        timer->setDuration(1500);
        timer->start();
        // Set after start(), this puts the beginning 1500.1 seconds back, so a 1500-second
        // interval ended 0.1 seconds ago. Advancing the scheduler instead could let a tick record
        // the interval before the change does.
        timer->setStartTimeStamp(scheduler.now() - 1500.1);
        const std::size_t before = list->pomodorosContainer()->childItems().size();
        change(a);
        const auto& records = list->pomodorosContainer()->childItems();
        // Exactly one record may be added, and it sits at the old count's index. Its parent must
        // be the earlier selection although the selection has moved by now, which holds only if
        // recording comes first.
        ASSERT_EQ(records.size(), before + 1);
        const auto& work = static_cast<const KTPomodoro&>(*records[before]);
        EXPECT_FALSE(work.isRest());
        EXPECT_EQ(work.parentTaskID(), ranFor);
        EXPECT_NE(list->selectedTaskId(), ranFor) << "the change moved the selection";
    }
}

TEST_F(TasksListTest, WorkIntervalLengthOfATask) {
    auto deep = ZKTreeItem::create<KTWorkType>();
    deep->setID("deep");
    deep->setWorkIntervalDuration(50);
    settings->workTypesManager()->addChild(deep);
    auto plain = addTask("Plain");
    auto unknown = addTask("Unknown type");
    unknown->setWorkTypeID(std::string("nowhere"));
    auto typed = addTask("Typed");
    typed->setWorkTypeID(std::string("deep"));
    // No id, an empty id, an unknown id, a task without a work type and a task with an unknown one
    // all fall back to the settings: 25 minutes, or 1500 seconds. Only a known type counts, here
    // 50 minutes or 3000 seconds.
    for (const auto& id :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("nobody"),
          std::optional(plain->ID()), std::optional(unknown->ID())})
        EXPECT_EQ(list->pomodoroLenghtForTaskWithID(id), 1500u);
    EXPECT_EQ(list->pomodoroLenghtForTaskWithID(typed->ID()), 3000u);

    list->setSelectedTaskId(typed->ID());
    EXPECT_EQ(settings->selectedWorkTypeID(), "deep");
    plain->setWorkTypeID(std::string("deep"));
    // The type of the selected task is carried over to the settings at once, without selecting the
    // task again.
    typed->setWorkTypeID(std::string());
    EXPECT_EQ(settings->selectedWorkTypeID(), "");
}

TEST_F(TasksListTest, ManualIntervalEndsNowWithTheTasksLength) {
    auto task = addTask("Manual");
    auto record = KTPomodorosContainer::pomodoroWith(1, task->ID(), 0);
    list->taskContainerAddPomodoro(*list->tasksContainer(), record);
    EXPECT_EQ(record->commonTimeInterval(), 1500);
    // The record is created with a length of 0; the list fills in the task's 1500 seconds and
    // places the start so that the interval ends at the present time.
    EXPECT_EQ(record->startTimeStamp() + 1500, scheduler.now());
    EXPECT_EQ(list->pomodorosContainer()->childItems().size(), 1u);
}

TEST_F(TasksListTest, DueDateChangeReappliesTheFilter) {
    auto task = addTask("Due");
    auto filter = list->tasksContainer()->filterObject();
    filter->setFiltrationDate(scheduler.now());
    filter->setDueDateFiltrationOption(HVFilterObject::DueOnDay);
    // A task without a due date does not pass a filter for one day. Setting the date alone has to
    // bring it into view, with no call on the filter.
    ASSERT_TRUE(task->isHidden());
    task->setDueDate(scheduler.now());
    EXPECT_FALSE(task->isHidden());
}

TEST_F(TasksListTest, StoredListWithoutAContainerIsRefused) {
    // Only the tasks container is stored; the one for pomodoros is left out, and a list needs
    // both.
    Value::Dictionary stored{
        {"className", "KTTasksList"},
        {"id", "KTTasksList"},
        {"children", Value::Array{Value(
                         Value::Dictionary{{"className", "KTTasksContainer"}, {"id", "KTTasksContainer"}})}}};
    // Written as try and catch because the message is compared too, not just the type of the
    // exception.
    try {
        list->configureWithDictionary(Value(stored), {});
        ADD_FAILURE() << "no exception";
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        EXPECT_EQ(std::string(failure.what()), "!self.tasksContainer || !self.pomodorosContainer");
    }
}

TEST_F(TasksListTest, EarlyRootLayoutIsRefusedWithoutChange) {
    // An extra task makes the list differ from a fresh one, so the comparison of the two
    // dictionaries would show a reset as well as a partial change.
    addTask("Kept");
    const Value before(ZKTreeItemDictionary::toDictionary(*list));
    ZKTreeItemConvertationToNSDictionaryOption early("Pomodoro_StorageVersion-s-1.0", true, true, true, true,
                                                     true);
    EXPECT_THROW(list->configureWithDictionary(Value(Value::Dictionary{}), early),
                 ZKTreeItem_Exception_ConfigurationFailed);
    EXPECT_EQ(Value(ZKTreeItemDictionary::toDictionary(*list)), before);
}
