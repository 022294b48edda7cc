/*
 * Checks a task's stored keys, defaults, flags, loading, calendar ids, merging and recorded
 * intervals. Most tests change one property and then read the others, because setters affect each
 * other: completing stamps a time, and leaving the inbox can switch off the move to urgent.
 * Loading goes by other rules than the setters, so stored dictionaries are tested apart, some
 * under several storage versions. The settings object and the fixed clock are shared with the code
 * under test, and tests replace or move them before the step that depends on them. A small parent
 * item at the end stands in as data source and delegate.
 */
#include "model/ZKTreeItemConvertationToNSDictionaryOption.h"
#include "model/ZKTreeItemDictionary.h"
#include "tasks/HVTaskTypesController.h"
#include "tasks/KTDefaultTask.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/LogCapture.h"
#include "tests/tasks/task/TaskTest.h"
#include "timer/KTPomodoro.h"
#include "util/ZKDate.h"

#include <gtest/gtest.h>

namespace {

// The property changes that reached the recorder, as "key" per change.
std::vector<std::string> changedKeys(const RecordingNotifier& recorder) {
    std::vector<std::string> keys;
    for (const auto& call : recorder.calls)
        if (call.rfind("propDid ", 0) == 0) {
            // The key lies between the first dot and the next space. In "propDid t.isInbox true"
            // the dot is at 9 and the space at 17, so 7 characters from 10 on give isInbox.
            const auto dot = call.find('.'), space = call.find(' ', dot);
            keys.push_back(call.substr(dot + 1, space - dot - 1));
        }
    return keys;
}

class KTTaskTest : public TaskTest {};

TEST_F(KTTaskTest, KeysFollowTheTitledItemsInStoredOrder) {
    // The comparison covers names and order, so a key that is added, dropped or moved fails here
    // until the list follows.
    EXPECT_EQ(keyNames(KTTask::treeItemClass()), (std::vector<std::string>{"isExpanded",
                                                                           "isGroup",
                                                                           "title",
                                                                           "completionState",
                                                                           "creationTime",
                                                                           "completionTime",
                                                                           "note",
                                                                           "dueDate",
                                                                           "isImportant",
                                                                           "isUrgent",
                                                                           "isSyncingWithPomodoro",
                                                                           "isSyncingWithReminders",
                                                                           "isSyncingWithCalendar",
                                                                           "calendarID",
                                                                           "remindMeDate",
                                                                           "moveToUrgentTimeinterval",
                                                                           "moveToUrgentOnCompletionTaskID",
                                                                           "allDayTask",
                                                                           "isInbox",
                                                                           "expectedIntervals",
                                                                           "workTypeID",
                                                                           "repeatType",
                                                                           "repeatInterval",
                                                                           "repeatIntervalUnits",
                                                                           "repeatDaysOfWeek",
                                                                           "ignoreCreationApproach",
                                                                           "creationApproach",
                                                                           "creationInterval",
                                                                           "creationIntervalUnits",
                                                                           "endRepeatDate",
                                                                           "nextRepeatTaskID"}));
    // The default task adds no keys of its own and keeps the same order.
    EXPECT_EQ(keyNames(KTDefaultTask::treeItemClass()), keyNames(KTTask::treeItemClass()));
}

TEST_F(KTTaskTest, ANewTaskHasTheTableDefaultsThenTheSettings) {
    // These are the values before any setting overrides them. For moveToUrgentTimeinterval, -1
    // means that no move is planned, and a date of 0 means no date.
    auto task = ZKTreeItem::create<KTTask>();
    EXPECT_TRUE(task->isGroup());
    EXPECT_EQ(task->completionState(), 0);
    EXPECT_EQ(task->note(), std::nullopt);
    EXPECT_EQ(task->dueDate(), 0);
    EXPECT_EQ(task->remindMeDate(), 0);
    EXPECT_EQ(task->moveToUrgentTimeinterval(), -1);
    EXPECT_FALSE(task->isSyncingWithPomodoro());
    EXPECT_TRUE(task->isSyncingWithReminders());
    EXPECT_EQ(task->expectedIntervals(), -1);
    EXPECT_EQ(task->workTypeID(), "");
    EXPECT_EQ(task->repeatInterval(), 1u);
    EXPECT_EQ(task->repeatIntervalUnits(), 2);
    EXPECT_FALSE(task->allDayTask());
    EXPECT_EQ(task->creationApproach(), 0);
    EXPECT_EQ(task->creationInterval(), 1u);
    EXPECT_EQ(task->creationIntervalUnits(), 3);

    // Each setting differs from the default checked above, so a task that ignored the settings
    // would show. They are read when a task is created, which is why a second task is made after
    // the change.
    settings = ZKTreeItem::create<HVAppSettings>();
    settings->setAllDayTaskByDefault(true);
    settings->setDefaultCreationApproach(1);
    settings->setDefaultCreationInterval(2);
    settings->setDefaultCreationIntervalUnits(2);
    auto fromSettings = ZKTreeItem::create<KTTask>();
    EXPECT_TRUE(fromSettings->allDayTask());
    EXPECT_EQ(fromSettings->creationApproach(), 1);
    EXPECT_EQ(fromSettings->creationInterval(), 2u);
    EXPECT_EQ(fromSettings->creationIntervalUnits(), 2);

    auto inbox = KTTask::inboxTask();
    EXPECT_TRUE(inbox->isInbox());
    // The clock is fixed, so the creation time can be compared exactly.
    EXPECT_EQ(inbox->creationTime(), ZKDate::date());
}

TEST_F(KTTaskTest, CompletionStampsTheFirstTimeDoneAndClearsOnReopening) {
    // Going from open to done stamps the time, and going from done to open clears it. Setting the
    // state the task already has changes nothing. The clock moves by 60 seconds between steps so
    // that a wrong second stamp would be visible.
    auto task = observedTask();
    const double first = ZKDate::date();
    task->setCompletionState(3);
    EXPECT_EQ(task->completionTime(), first);
    Clock::setFixedNow(first + 60);
    task->setCompletionState(3);
    EXPECT_EQ(task->completionTime(), first) << "done twice keeps the first time";
    task->setCompletionState(0);
    EXPECT_EQ(task->completionTime(), 0);
    task->setCompletionState(3);
    EXPECT_EQ(task->completionTime(), first + 60);
    EXPECT_TRUE(task->isCompleted());
    Clock::setFixedNow(first + 120);
    // The copy is taken a minute after the second completion and still carries that completion's
    // time, so copying doesn't stamp anew.
    EXPECT_EQ(std::static_pointer_cast<KTTask>(task->copy())->completionTime(), first + 60);

    // Loading takes both fields as stored.
    Value::Dictionary stored{
        {"className", "KTTask"}, {"id", "t"}, {"completionState", 3}, {"completionTime", 5.0}};
    auto loaded = ZKTreeItem::create<KTTask>();
    // A loaded done task keeps its stored 5.0 instead of getting the current time.
    ZKTreeItemDictionary::configureWithDictionary(*loaded, Value(stored));
    EXPECT_EQ(loaded->completionTime(), 5.0);
    stored["completionState"] = 0;
    // State 0 with a completion time is accepted from storage although the setter would have
    // cleared the time on reopening. Loading must not run the setter's side effects, or stored
    // values would depend on the order in which fields are read.
    ZKTreeItemDictionary::configureWithDictionary(*loaded, Value(stored));
    EXPECT_EQ(loaded->completionState(), 0);
    EXPECT_EQ(loaded->completionTime(), 5.0);
    loaded->setCompletionState(0);
    EXPECT_EQ(loaded->completionTime(), 5.0) << "0 on a task already at 0 keeps the time";
}

TEST_F(KTTaskTest, SetTypeMapsToTheFlags) {
    struct Case {
        bool fromInbox;
        std::int64_t type;
        bool important, urgent, inbox;
    };
    // Types 0 to 3 are the four combinations of important and urgent, and type 4 is the inbox.
    // Types 3 and 4 both have the two flags off, so only the inbox flag tells them apart when
    // type() reads the type back.
    const Case cases[] = {
        {false, 0, true, true, false},   {false, 1, true, false, false}, {false, 2, false, true, false},
        {false, 3, false, false, false}, {false, 4, false, false, true}, {true, 0, true, true, false},
        {true, 3, false, false, false},  {true, 4, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.fromInbox ? " from the inbox" : ""));
        auto task = observedTask();
        // Starts either in the inbox or with both flags set, so that the type has something to
        // clear. Type 3 after type 0 must drop both flags; after the inbox it must drop the inbox
        // flag.
        if (c.fromInbox)
            task->setIsInbox(true);
        else
            task->setType(0);
        task->setType(c.type);
        EXPECT_EQ(task->isImportant(), c.important);
        EXPECT_EQ(task->isUrgent(), c.urgent);
        EXPECT_EQ(task->isInbox(), c.inbox);
        EXPECT_EQ(task->type(), c.type);
    }
}

TEST_F(KTTaskTest, LeavingTheInboxOrUrgencySwitchesOffARuleWhoseMomentHasPassed) {
    const double now = ZKDate::date();
    struct Case {
        const char* name;
        // Seconds from now to the due date. The move to urgent is planned for the due date minus
        // the interval: due in 3600 with an interval of 86400 puts it 23 hours in the past, so the
        // rule is switched off to -1. Due in three days puts it two days ahead, and the interval
        // stays.
        double dueIn;
        void (*act)(KTTask&);
        double interval;
    };
    const Case cases[] = {
        {"important from the inbox, moment passed", 3600, [](KTTask& t) { t.setIsImportant(true); }, -1},
        {"important from the inbox, moment to come", 3 * 86400, [](KTTask& t) { t.setIsImportant(true); },
         86400},
        {"urgent from the inbox, moment passed", 3600, [](KTTask& t) { t.setIsUrgent(true); }, -1},
        {"out of the inbox, moment passed", 3600, [](KTTask& t) { t.setIsInbox(false); }, -1},
        {"out of the inbox, moment to come", 3 * 86400, [](KTTask& t) { t.setIsInbox(false); }, 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = observedTask();
        task->setDueDate(now + c.dueIn);
        task->setMoveToUrgentTimeinterval(86400);
        // Comes after the due date and interval, so that the action under test is what takes a
        // fully set up task out of the inbox.
        task->setIsInbox(true);
        c.act(*task);
        EXPECT_FALSE(task->isInbox());
        EXPECT_EQ(task->moveToUrgentTimeinterval(), c.interval);
    }

    // Un-urgent: only on an observed task that was urgent.
    auto observed = observedTask(), plain = ZKTreeItem::create<KTTask>();
    // Both tasks get the same steps, and their moment passed 23 hours ago. Only the observed one
    // ends with its rule off; the plain one keeps 86400 though its urgent flag is cleared too.
    for (auto task : {observed, plain}) {
        task->setDueDate(now + 3600);
        task->setMoveToUrgentTimeinterval(86400);
        task->setIsUrgent(true);
        task->setIsUrgent(false);
        EXPECT_FALSE(task->isUrgent());
    }
    EXPECT_EQ(observed->moveToUrgentTimeinterval(), -1);
    EXPECT_EQ(plain->moveToUrgentTimeinterval(), 86400);
}

TEST_F(KTTaskTest, OnlyTheFlagThatIsSetRaisesItsChangeEvent) {
    RecordingNotifier recorder;
    auto task = observedTask();
    task->setType(0);
    // Attached only after setType, so the changes that set up the task are not recorded.
    task->setEventsNotifier(&recorder);
    task->setIsInbox(true);
    EXPECT_EQ(changedKeys(recorder), std::vector<std::string>{"isInbox"});
    recorder.calls.clear();
    // This also takes the task out of the inbox, as checked below, but no event for isInbox is
    // raised. An observer that cares about the inbox has to read that flag itself when another one
    // changes.
    task->setIsImportant(true);
    EXPECT_EQ(changedKeys(recorder), std::vector<std::string>{"isImportant"});
    EXPECT_FALSE(task->isInbox());
    // The task holds a raw pointer to a local recorder, so it is detached before the recorder goes
    // away.
    task->setEventsNotifier(nullptr);
}

TEST_F(KTTaskTest, PlainFieldsKeepTheirRules) {
    auto task = ZKTreeItem::create<KTTask>();
    task->setWorkTypeID("deep");
    // Clearing the work type stores an empty string, not a missing value, and the getter and
    // valueForKey must agree on that.
    task->setWorkTypeID(std::nullopt);
    EXPECT_EQ(task->workTypeID(), "");
    EXPECT_EQ(task->valueForKey("workTypeID"), Value(""));
    // Syncing with reminders can't be switched off: the setter takes false, but the value stays
    // true both through the getter and by key.
    task->setIsSyncingWithReminders(false);
    EXPECT_TRUE(task->isSyncingWithReminders());
    EXPECT_EQ(task->valueForKey("isSyncingWithReminders"), Value(true));

    EXPECT_FALSE(task->isDefaultTask());
    // The ID decides whether a task is the default task, not the class: a plain KTTask with this
    // ID counts as one.
    task->setID("KTDefaultTask");
    EXPECT_TRUE(task->isDefaultTask());
    auto other = ZKTreeItem::create<KTDefaultTask>();
    EXPECT_EQ(other->ID(), "KTDefaultTask");
    EXPECT_TRUE(other->isDefaultTask());
    // Differs from a plain task, for which this flag starts as false.
    EXPECT_TRUE(other->isSyncingWithPomodoro());
}

TEST_F(KTTaskTest, TaskTypes) {
    struct Case {
        std::int64_t type;
        bool important, urgent;
        const char* title;
    };
    const Case cases[] = {
        {0, true, true, "Important & Urgent"},
        {1, true, false, "Important & Not Urgent"},
        {2, false, true, "Not Important & Urgent"},
        {3, false, false, "Not Important & Not Urgent"},
        {4, false, false, "Unsorted"},
        {-1, false, false, "WAT?!"},
        {7, false, false, "WAT?!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(HVTaskTypesController::isImportantForType(c.type), c.important);
        EXPECT_EQ(HVTaskTypesController::isUrgentForType(c.type), c.urgent);
        EXPECT_EQ(HVTaskTypesController::titleForTaskType(c.type), c.title);
        // The way back from flags to type exists only for 0 to 3. Type 4 and unknown types also
        // have both flags off, which would map to 3.
        if (c.type >= 0 && c.type <= 3) {
            EXPECT_EQ(HVTaskTypesController::taskTypeForIsImportantIsUrgent(c.important, c.urgent), c.type);
        }
    }
}

// ---- Stored form ----------------------------------------------------------------------------------

std::shared_ptr<KTTask> taskFromStorage(const Value::Dictionary& stored, const std::string& version) {
    // The storage version travels as the option name, and each call starts from a fresh task, so
    // nothing is left over from an earlier load.
    auto task = ZKTreeItem::create<KTTask>();
    ZKTreeItemConvertationToNSDictionaryOption options;
    options.setOptionName(version);
    task->configureWithDictionary(Value(stored), options);
    return task;
}

TEST_F(KTTaskTest, StorageVersionsDecideWhetherATaskBelongsToTheTimer) {
    struct Case {
        const char* version;
        // No value means that the key is left out of the dictionary, which is not the same as a
        // stored false.
        std::optional<bool> stored;
        bool expected;
    };
    // A missing key reads as true in every version listed, although a newly created task has
    // false. A stored false is kept in versions 3.0 and 4.0.
    const Case cases[] = {
        {"Pomodoro_StorageVersion-1.0", std::nullopt, true},
        {"Pomodoro_StorageVersion-3.0", std::nullopt, true},
        {"Pomodoro_StorageVersion-3.0", false, false},
        {"Pomodoro_StorageVersion-4.0", false, false},
        {"Pomodoro_StorageVersion-4.0", std::nullopt, true},
        {"standard", true, true},
        {"standard", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.stored ? *c.stored ? " YES" : " NO" : " absent"));
        Value::Dictionary stored{{"className", "KTTask"}, {"id", "t"}, {"title", "A"}};
        if (c.stored) stored["isSyncingWithPomodoro"] = *c.stored;
        EXPECT_EQ(taskFromStorage(stored, c.version)->isSyncingWithPomodoro(), c.expected);
    }
}

TEST_F(KTTaskTest, EarlyStorageVersionsStartFromTheSettingsDefaults) {
    settings = ZKTreeItem::create<HVAppSettings>();
    settings->setAllDayTaskByDefault(true);
    auto task = ZKTreeItem::create<KTTask>();
    // Both fields are set away from their defaults first, so the load has to reset them even
    // though the dictionary doesn't mention them. All-day goes back to the value from the
    // settings, true, and the repeat type to 0.
    task->setAllDayTask(false);
    task->setRepeatType(3);
    const Value::Dictionary stored{{"className", "KTTask"}, {"id", "t"}, {"title", "A"}};
    task->configureWithDictionary(Value(stored),
                                  {"Pomodoro_StorageVersion-2.0", true, true, true, true, true});
    EXPECT_TRUE(task->allDayTask());
    EXPECT_EQ(task->repeatType(), 0);
    EXPECT_EQ(task->title(), "A");
}

TEST_F(KTTaskTest, RecordsStoredAmongTheChildrenAreDropped) {
    const Value::Dictionary record{{"className", "KTPomodoro"}, {"id", "p"}};
    const Value::Dictionary other{{"className", "ZKTreeItem"}, {"id", "link"}};
    // One child is a recorded interval and the other an ordinary item. Only the ordinary one may
    // survive, so dropping must go by the child's class and not empty the whole list.
    const Value::Dictionary stored{
        {"className", "KTTask"}, {"id", "t"}, {"children", Value::Array{Value(record), Value(other)}}};
    for (const char* version : {"Pomodoro_StorageVersion-2.0", "standard"}) {
        SCOPED_TRACE(version);
        auto task = taskFromStorage(stored, version);
        ASSERT_EQ(task->totalChildsCount(), 1u);
        EXPECT_EQ(task->totalChildAtIndex(0)->ID(), "link");
        // The loading mark has to be gone once the load is finished, also when children were
        // dropped on the way.
        EXPECT_FALSE(task->isLoading());
    }
}

TEST_F(KTTaskTest, DamagedDatesReadAsNoDate) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // NaN and both infinities have to become 0, which means no date. Left as it is, a NaN would
    // make every ordering comparison false and so upset each check against the current time.
    const Value::Dictionary stored{{"className", "KTTask"}, {"id", "t"},
                                   {"dueDate", nan},        {"endRepeatDate", inf},
                                   {"creationTime", -inf},  {"completionTime", nan}};
    auto task = taskFromStorage(stored, "standard");
    EXPECT_EQ(task->dueDate(), 0);
    EXPECT_EQ(task->endRepeatDate(), 0);
    EXPECT_EQ(task->creationTime(), 0);
    EXPECT_EQ(task->completionTime(), 0);
}

// ---- Calendar ids and merge ---------------------------------------------------------------------

TEST_F(KTTaskTest, CalendarIdsAreAListJoinedByThreeBars) {
    auto task = ZKTreeItem::create<KTTask>();
    EXPECT_TRUE(task->idsInCalendarsArray().empty());
    task->setIdsInCalendarsArray({"a", "b"});
    EXPECT_EQ(task->calendarID(), std::optional<std::string>("a|||b"));
    // An id may be added twice: the list becomes a, b, a, and without b it is a|||a.
    task->addIDInCalendar("a");
    task->removeIDInCalendar("b");
    EXPECT_EQ(task->calendarID(), std::optional<std::string>("a|||a"));
    // Removes every occurrence of the id, not just the first. The emptied list is stored as an
    // empty string rather than as no value.
    task->removeIDInCalendar("a");
    EXPECT_EQ(task->calendarID(), std::optional<std::string>(""));
    task->setCalendarID("single");
    EXPECT_EQ(task->idsInCalendarsArray(), std::vector<std::string>{"single"});
    // Six bars are two separators with an empty id between them, and that empty id is kept.
    task->setCalendarID("x||||||y");
    EXPECT_EQ(task->idsInCalendarsArray(), (std::vector<std::string>{"x", "", "y"}));
}

TEST_F(KTTaskTest, CalendarIdsMergeAsListsKeepingLocalOrderWhateverTheOption) {
    struct Case {
        const char* name;
        std::optional<std::string> base, version, local;
        ZKTreeItemMergeOption option;
        std::string expected;
    };
    // Each option would give a different result if it were applied to the ids, so these cases show
    // that it isn't. In the second, the other side only swapped a and b while the local side added
    // c, so the local order and c stay. In the third, b is in the base but gone from the other
    // version, so it is removed from the local list in spite of KeepLocal.
    const Case cases[] = {
        {"only the other version has ids", std::nullopt, "a|||b", std::nullopt,
         ZKTreeItemMergeOption::TakeBase, "a|||b"},
        {"both changed the list", "a|||b", "b|||a", "a|||b|||c", ZKTreeItemMergeOption::TakeVersion,
         "a|||b|||c"},
        {"the other removed one", "a|||b", "a", "a|||b", ZKTreeItemMergeOption::KeepLocal, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto base = ZKTreeItem::create<KTTask>();
        base->setTitle("Plan");
        base->setCalendarID(c.base);
        auto version = std::static_pointer_cast<KTTask>(base->copy());
        auto local = std::static_pointer_cast<KTTask>(base->copy());
        version->setCalendarID(c.version);
        // The local title still equals the base, so only this side changed it and the new title
        // wins under all three options.
        version->setTitle("Plan B");
        local->setCalendarID(c.local);
        // The result is written into the local task, the second argument.
        EXPECT_TRUE(base->mergeWithTo(version.get(), local.get(), c.option));
        EXPECT_EQ(local->calendarID(), std::optional<std::string>(c.expected));
        EXPECT_EQ(local->title(), "Plan B") << "the common merge still runs";
    }
}

// ---- Recorded intervals -------------------------------------------------------------------------

// A task list in small: serves records and takes new ones.
class RecordsHolder : public ZKTreeItem, public KTTaskDataSource, public KTTaskDelegate {
  public:
    explicit RecordsHolder(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass() {
        // Defined once, on the first call, and then shared by all holders.
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<RecordsHolder>("RecordsHolder", ZKTreeItem::treeItemClass())
                .alwaysGroup()
                .define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // Ignores which task asks, so every task using this holder sees the same records.
    std::vector<std::shared_ptr<KTPomodoro>> taskPomodorosArray(const KTTask&) override { return records; }
    void taskWasAutomaticallyMovedToUrgent(KTTask& task) override { movedToUrgent.push_back(task.ID()); }
    void taskAddPomodoro(KTTask&, const std::shared_ptr<KTPomodoro>& record) override {
        records.push_back(record);
    }

    std::vector<std::shared_ptr<KTPomodoro>> records;
    std::vector<std::string> movedToUrgent;
};

TEST_F(KTTaskTest, RecordsComeFromTheDataSourceAndGoToTheParent) {
    auto holder = ZKTreeItem::create<RecordsHolder>();
    auto task = ZKTreeItem::create<KTTask>();
    // With neither a parent nor a data source a task has no records, and asking for the count is
    // allowed.
    EXPECT_EQ(task->pomodoroesCount(), 0u);
    holder->addChild(task);
    auto record = ZKTreeItem::create<KTPomodoro>();
    // The task writes its own ID into the record and hands it to the parent, which stores it. The
    // count then comes back through the parent as data source; the task keeps no list itself.
    task->addPomodoro(record);
    EXPECT_EQ(record->parentTaskID(), std::optional<std::string>(task->ID()));
    ASSERT_EQ(task->pomodoroesCount(), 1u);
    EXPECT_EQ(task->pomodoroAtIndex(0), record);
    // An index past the end gives null, and looking up an unknown record gives ZKNotFound.
    EXPECT_EQ(task->pomodoroAtIndex(1), nullptr);
    EXPECT_EQ(task->pomodoroIndex(*record), 0u);
    EXPECT_EQ(task->pomodoroIndex(*ZKTreeItem::create<KTPomodoro>()), ZKNotFound);

    // Sets the flag and tells the parent as well, which notes the task's ID.
    task->moveToUrgent();
    EXPECT_TRUE(task->isUrgent());
    EXPECT_EQ(holder->movedToUrgent, std::vector<std::string>{task->ID()});

    // Without a parent the source set on the task answers.
    auto loose = ZKTreeItem::create<KTTask>();
    loose->setDataSource(holder.get());
    // The one record was added through the other task, but the holder serves it to any task.
    // Setting a data source doesn't set a delegate, so that stays null.
    EXPECT_EQ(loose->pomodoroesCount(), 1u);
    EXPECT_EQ(loose->delegate(), nullptr);
}

} // namespace
