/*
 * Runs a table of small stories against the mirror on the fake store, each in a fresh fixture. A
 * story adds tasks or events, synchronises, changes one or both sides and synchronises again. Its
 * final events, tasks and base are then compared as text. The base is what both sides last agreed
 * on, so a difference from it tells which side changed. Checks on a state between two runs sit
 * inside the story itself.
 */
#include "tests/calendar/MirrorFixture.h"

#include <functional>

namespace {

// Declared ahead because the fixture takes it as its parameter type while its `run` member takes
// the fixture.
struct Scenario;

// One fixture per scenario, with a calendar "Tasks" as the target.
class MirrorScenarios : public MirrorFixture, public ::testing::WithParamInterface<Scenario> {
  public:
    void SetUp() override {
        MirrorFixture::SetUp();
        store->addCalendar("Tasks");
        target = calendarNamed("Tasks");
        // Sets the collaborators without connect(), so no access check or first synchronisation is
        // started here and a scenario decides when each run happens.
        manager->setDelegate(this);
        manager->setDataSource(this);
    }
    void sync() {
        manager->syncTasksWithCalendar(target);
        scheduler->runPending();
    }
    // Changes the calendar's first stored event as another program would.
    void editEvent(const std::function<void(CalendarEvent&)>& edit) {
        // Edits a copy, which reaches the store through saveEvent below. at(0) throws when the
        // calendar is empty, so a scenario must synchronise or add an event first.
        CalendarEvent event = store->storedEvents(target.identifier).at(0);
        edit(event);
        ASSERT_FALSE(store->saveEvent(event, true));
    }
    CalendarEvent addEvent(const std::string& title, const std::string& start,
                           const std::string& externalID) {
        // The event lasts one hour, and the caller picks the external id so that a task can name
        // it before any run.
        CalendarEvent event;
        event.calendarIdentifier = target.identifier;
        event.externalIdentifier = externalID;
        event.title = title;
        event.startDate = at(start);
        event.endDate = at(start) + 3600;
        return store->addEvent(event);
    }

    CalendarInfo target;
};

// The three expected texts use the formats of storedEvents(), taskStates() and baseTitles(); an
// empty text means nothing is left there.
struct Scenario {
    std::string name;
    std::function<void(MirrorScenarios&)> run;
    std::string events; // the stored events afterwards
    std::string tasks;  // the tasks afterwards
    std::string base;   // the titles of the last synchronisation's tasks
};

const Scenario kScenarios[] = {
    {"TheSpanStartsAtLocalMidnightOf2010",
     [](auto& f) {
         // One minute before the boundary and exactly on it: the first task gets no event, no id
         // and no place in the base, the second gets all three.
         f.addTask("Old", "2009-12-31 23:59:00");
         f.addTask("First", "2010-01-01 00:00:00");
         f.sync();
     },
     "First 01-01 00:00-01:00", "Old 12-31 23:59 remind-1 ids0; First 01-01 00:00 remind-1 ids1", "First"},
    {"EventsSharingAnExternalIdCountOnce",
     [](auto& f) {
         f.addEvent("Alpha", "2024-05-07 10:00:00", "dup");
         f.addEvent("Beta", "2024-05-07 12:00:00", "dup");
         f.addTask("Task", "2024-05-07 10:00:00")->setIdsInCalendarsArray({"dup"});
         // Makes task and base agree on "Task", so the event's "Alpha" reads as a rename in the
         // calendar and reaches the task. The first event with the id is used; "Beta" stays as it
         // was.
         f.manager->setLastSyncedTasksArray(f.tasks);
         f.sync();
     },
     "Alpha 05-07 10:00-11:00; Beta 05-07 12:00-13:00", "Alpha 05-07 10:00 remind-1 ids1", "Alpha"},
    {"AnItemNamingTwoEventsKeepsTheFirstAndRemovesTheOther",
     [](auto& f) {
         f.addEvent("Task", "2024-05-07 10:00:00", "e1");
         f.addEvent("Task", "2024-05-07 10:00:00", "e2");
         // Both events match the task, so the order of the ids decides: "e1" stays, the event of
         // "e2" is removed and the list shrinks to one id.
         f.addTask("Task", "2024-05-07 10:00:00")->setIdsInCalendarsArray({"e1", "e2"});
         f.manager->setLastSyncedTasksArray(f.tasks);
         f.sync();
         EXPECT_EQ(f.tasks[0]->calendarID(), "e1");
     },
     "Task 05-07 10:00-11:00", "Task 05-07 10:00 remind-1 ids1", "Task"},
    {"AnItemNamingOneEventTwiceKeepsIt",
     [](auto& f) {
         f.addEvent("Task", "2024-05-07 10:00:00", "e1");
         f.addTask("Task", "2024-05-07 10:00:00")->setIdsInCalendarsArray({"e1", "e1"});
         f.manager->setLastSyncedTasksArray(f.tasks);
         f.sync();
         // The second run shows that the repeated id does not get the event removed later as a
         // surplus one. The list keeps both entries, hence "ids2".
         f.sync();
     },
     "Task 05-07 10:00-11:00", "Task 05-07 10:00 remind-1 ids2", "Task"},
    {"RenamingTheTaskRenamesTheEvent",
     [](auto& f) {
         f.addTask("Old", "2024-05-07 10:00:00");
         f.sync();
         // Base and event still say "Old", so the task alone has changed and its title goes to the
         // calendar.
         f.tasks[0]->setTitle("New");
         f.sync();
     },
     "New 05-07 10:00-11:00", "New 05-07 10:00 remind-1 ids1", "New"},
    {"RenamingBothSidesKeepsTheCalendarsTitle",
     [](auto& f) {
         f.addTask("Old", "2024-05-07 10:00:00");
         f.sync();
         f.tasks[0]->setTitle("Mine");
         // Now both titles differ from the base's "Old", and the calendar's wins on the task, the
         // event and the base.
         f.editEvent([](auto& e) { e.title = "Theirs"; });
         f.sync();
     },
     "Theirs 05-07 10:00-11:00", "Theirs 05-07 10:00 remind-1 ids1", "Theirs"},
    {"MovingTheEventByASecondDoesNothing",
     [](auto& f) {
         f.addTask("T", "2024-05-07 10:00:00");
         f.sync();
         f.editEvent([](auto& e) { *e.startDate += 1; });
         // Taken after the edit, because editEvent() itself saves through the same store and would
         // be counted.
         const int saves = f.store->eventSaves;
         f.sync();
         EXPECT_EQ(f.store->eventSaves, saves);
         // Compares the exact time, since the text drops seconds and would show 10:00:01 as 10:00
         // too.
         EXPECT_EQ(f.tasks[0]->dueDate(), f.at("2024-05-07 10:00:00"));
     },
     "T 05-07 10:00-11:00", "T 05-07 10:00 remind-1 ids1", "T"},
    {"MovingTheEventByAnHourMovesTheTask",
     [](auto& f) {
         f.addTask("T", "2024-05-07 10:00:00");
         f.sync();
         f.editEvent([](auto& e) { *e.startDate += 3600, *e.endDate += 3600; });
         f.sync();
     },
     "T 05-07 11:00-12:00", "T 05-07 11:00 remind-1 ids1", "T"},
    {"MovingTheTaskMovesTheEventAndItsEnd",
     [](auto& f) {
         f.addTask("T", "2024-05-07 10:00:00");
         f.sync();
         // Stretches the event to 10:00-13:00. Moving the task to 11:00 then gives 11:00-12:00:
         // the end is set an hour after the new start, and the stretched length is not kept.
         f.editEvent([](auto& e) { *e.endDate += 7200; });
         f.tasks[0]->setDueDate(f.at("2024-05-07 11:00:00"));
         f.sync();
     },
     "T 05-07 11:00-12:00", "T 05-07 11:00 remind-1 ids1", "T"},
    {"MovingBothTakesTheEventsStart",
     [](auto& f) {
         f.addTask("T", "2024-05-07 10:00:00");
         f.sync();
         // From a base of 10:00 the event goes to 13:00 and the task to 11:00; the event's start
         // wins on both sides.
         f.editEvent([](auto& e) { *e.startDate += 3 * 3600, *e.endDate += 3 * 3600; });
         f.tasks[0]->setDueDate(f.at("2024-05-07 11:00:00"));
         f.sync();
     },
     "T 05-07 13:00-14:00", "T 05-07 13:00 remind-1 ids1", "T"},
    {"AnAllDayReminderSitsAtTheSettingsTimeOfDay",
     [](auto& f) {
         // 36000 s after midnight is 10:00. A reminder of 0 means the day itself, so the alarm
         // sits at +36000 from the event's midnight start.
         f.settings->setAllDayTaskRemindTime(36000);
         auto task = f.addTask("T", "2024-05-07 00:00:00");
         task->setAllDayTask(true);
         task->setRemindMeDate(0);
         f.sync();
     },
     "T 05-07 00:00-01:00 all-day alarm36000", "T 05-07 00:00 remind0 ids1", "T"},
    {"AnAlarmMovedToTheEveningBeforeMakesItADayBefore",
     [](auto& f) {
         f.settings->setAllDayTaskRemindTime(36000);
         auto task = f.addTask("T", "2024-05-07 00:00:00");
         task->setAllDayTask(true);
         task->setRemindMeDate(0);
         f.sync();
         // -7200 is 22:00 on the evening before. The task can hold this as one day before (86400),
         // and the alarm is written back at the settings' time on that day: 36000 - 86400 =
         // -50400.
         f.editEvent([](auto& e) { e.alarms.at(0).relativeOffset = -7200; });
         f.sync();
     },
     "T 05-07 00:00-01:00 all-day alarm-50400", "T 05-07 00:00 remind86400 ids1", "T"},
    {"CompletingATaskRemovesItsEvent",
     [](auto& f) {
         f.addTask("T", "2024-05-07 10:00:00");
         f.sync();
         // The event and the base entry go, but the task keeps the id of the removed event, hence
         // "ids1".
         f.tasks[0]->setCompletionState(3);
         f.sync();
     },
     "", "T 05-07 10:00 remind-1 ids1", ""},
    {"AnEventDeletedInTheCalendarComesBackAfterOneRun",
     [](auto& f) {
         f.addTask("T", "2024-05-07 10:00:00");
         f.sync();
         f.store->removeEvent(f.store->storedEvents(f.target.identifier).at(0), true);
         f.sync();
         // The run that finds the event gone drops the task from the base. The next run therefore
         // treats it as new and writes another event, whose id joins the old one: "ids2".
         EXPECT_EQ(f.baseTitles(), "");
         f.sync();
     },
     "T 05-07 10:00-11:00", "T 05-07 10:00 remind-1 ids2", "T"},
    {"AFailedSaveKeepsTheBaseAndTheNextRunMakesNoDuplicate",
     [](auto& f) {
         f.addTask("A", "2024-05-07 10:00:00");
         f.sync();
         f.addTask("B", "2024-05-07 12:00:00");
         f.store->setFailing(FakeCalendarStore::Operation::SaveEvent, true);
         f.sync();
         // The base must not list "B" while its event is unsaved, or the next run would take the
         // event as deleted in the calendar.
         EXPECT_EQ(f.baseTitles(), "A");
         f.store->setFailing(FakeCalendarStore::Operation::SaveEvent, false);
         f.sync();
     },
     "A 05-07 10:00-11:00; B 05-07 12:00-13:00", "A 05-07 10:00 remind-1 ids1; B 05-07 12:00 remind-1 ids1",
     "A,B"},
    {"AFailedCommitResetsTheStore",
     [](auto& f) {
         f.addTask("A", "2024-05-07 10:00:00");
         f.sync();
         f.tasks[0]->setTitle("A2");
         f.store->setFailing(FakeCalendarStore::Operation::Commit, true);
         f.sync();
         // The reset discards the uncommitted rename: calendar and base stay at "A" while the task
         // keeps "A2", so the edit still shows as a difference.
         EXPECT_EQ(f.store->resetCount, 1);
     },
     "A 05-07 10:00-11:00", "A2 05-07 10:00 remind-1 ids1", "A"},
    // The base was emptied after a failed commit: the next run stored the edited task as agreed
    // without writing it, and the run after that took the calendar's old title back.
    {"AnEditWhoseCommitFailedIsWrittenByTheNextRunsNotReverted",
     [](auto& f) {
         f.addTask("A", "2024-05-07 10:00:00");
         f.sync();
         f.tasks[0]->setTitle("A2");
         f.tasks[0]->setNote("Note");
         f.tasks[0]->setDueDate(f.at("2024-05-07 11:00:00"));
         // Fails one run at the save and the next at the commit, clearing each failure before the
         // following one, so both paths must leave the edit pending.
         for (auto failing : {FakeCalendarStore::Operation::SaveEvent, FakeCalendarStore::Operation::Commit}) {
             f.store->setFailing(failing, true);
             f.sync();
             f.store->setFailing(failing, false);
         }
         f.sync();
         // The first good run writes the edit; this one would reveal a base that disagrees with it
         // by bringing the old values back.
         f.sync();
         // Notes are not part of the event text, so they are checked here.
         EXPECT_EQ(f.store->storedEvents(f.target.identifier).at(0).notes, "Note");
     },
     "A2 05-07 11:00-12:00", "A2 05-07 11:00 remind-1 ids1", "A2"},
    {"ASynchronisationWritesItsChangesInOneCommit",
     [](auto& f) {
         f.addTask("A", "2024-05-07 10:00:00");
         f.addTask("B", "2024-05-07 12:00:00");
         f.sync();
         // One run now has to change an event, remove one and add one, and still raise the commit
         // count by just one.
         f.tasks[0]->setTitle("A2");
         f.tasks[1]->setCompletionState(3);
         f.addTask("C", "2024-05-07 14:00:00");
         const int commits = f.store->commitCount;
         f.sync();
         EXPECT_EQ(f.store->commitCount, commits + 1);
     },
     "A2 05-07 10:00-11:00; C 05-07 14:00-15:00",
     "A2 05-07 10:00 remind-1 ids1; B 05-07 12:00 remind-1 ids1; C 05-07 14:00 remind-1 ids1", "A2,C"},
    // The ids of events a failed commit dropped stayed with their tasks, growing their lists.
    {"AFailedCommitDropsTheIdsOfTheEventsItDropped",
     [](auto& f) {
         f.addTask("A", "2024-05-07 10:00:00");
         f.store->setFailing(FakeCalendarStore::Operation::Commit, true);
         f.sync();
         // Checked before the good run: the id given to the event during the failed run must
         // already be gone, or the list would end with two.
         EXPECT_EQ(f.taskStates(), "A 05-07 10:00 remind-1 ids0");
         f.store->setFailing(FakeCalendarStore::Operation::Commit, false);
         f.sync();
     },
     "A 05-07 10:00-11:00", "A 05-07 10:00 remind-1 ids1", "A"},
};

TEST_P(MirrorScenarios, LeavesCalendarTasksAndBaseAsExpected) {
    const Scenario& scenario = GetParam();
    // A failed ASSERT in a helper such as editEvent() leaves just that helper, so the comparisons
    // below still run and report the resulting state.
    scenario.run(*this);
    EXPECT_EQ(storedEvents(target.identifier), scenario.events);
    EXPECT_EQ(taskStates(), scenario.tasks);
    EXPECT_EQ(baseTitles(), scenario.base);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, MirrorScenarios, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return info.param.name; });

} // namespace
