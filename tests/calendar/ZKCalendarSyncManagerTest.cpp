/*
 * Drives the calendar mirror against a fake store, with the scheduler, defaults and alerts in the
 * tests' hands, so delays pass without real waiting. A test puts calendars, tasks and the
 * selection string in place, connects the manager, moves the scheduler on and compares the store,
 * the selection and the alerts. The selection string holds identifiers joined by "|||", then "&&&"
 * and the title. Later tests cover damaged or oversized stored state, the lookup by title and a
 * task whose event disappeared.
 */
#include "calendar/ZKSystemCalendarSynchronizer.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/calendar/MirrorFixture.h"
#include "tests/support/HandMadePropertyList.h"
#include "util/ZKNotFound.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class CalendarSyncManager : public MirrorFixture {};

// The second call restarts the wait of about 0.1 s. With calls at 0 and 0.05 s, nothing has run at
// 0.149 s, though the first call's own wait would have ended by then, and one run has finished at
// 0.151 s.
TEST_F(CalendarSyncManager, TwoSyncCallsFiftyMillisecondsApartRunOneSynchronisationAfterTheSecond) {
    store->addCalendar("Work");
    selection = "&&&Work";
    connect();
    const int before = syncsFinished;
    manager->sync();
    scheduler->advance(0.05);
    manager->sync();
    scheduler->advance(0.099);
    EXPECT_EQ(syncsFinished, before);
    scheduler->advance(0.002);
    EXPECT_EQ(syncsFinished, before + 1);
    // A further second shows that the first call left no run of its own behind.
    scheduler->advance(1);
    EXPECT_EQ(syncsFinished, before + 1);
}

TEST_F(CalendarSyncManager, TheCheckLoopRunsEveryThirtySecondsAndEndsWithTheManager) {
    defaults->setBoolForKey(true, "ZKCalendarWasAccessGrandedAtLastStart");
    connect();
    const int requests = store->accessRequests;
    scheduler->advance(30);
    EXPECT_EQ(store->accessRequests, requests + 1);
    manager.reset();
    // Four more periods pass without the manager. A check that outlived it would still be pending
    // for its next round.
    scheduler->advance(120);
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST_F(CalendarSyncManager, WithoutAccessAtTheLastStartTheLoopAsksNothing) {
    manager->setDelegate(this);
    manager->setDataSource(this);
    // 95 s spans three rounds of the thirty-second loop, so the zero below is not merely a loop
    // that has yet to run.
    scheduler->advance(95);
    EXPECT_EQ(store->accessRequests, 0);
}

TEST_F(CalendarSyncManager, AnAccessReplyFromAnotherThreadIsHandledOnTheMainThread) {
    store->repliesOnAnotherThread = true;
    store->addCalendar("Work");
    manager->setDelegate(this);
    manager->setDataSource(this);
    manager->requestForCalendarAccess();
    // The other thread has delivered its reply once this returns, yet access still reads as false:
    // the reply waits in the scheduler until runPending() handles it here, on the main thread.
    store->joinReplies();
    EXPECT_FALSE(manager->isAccessGranded());
    scheduler->runPending();
    EXPECT_TRUE(manager->isAccessGranded());
    EXPECT_TRUE(defaults->boolForKey("ZKCalendarWasAccessGrandedAtLastStart"));
    EXPECT_EQ(manager->calendarsCount(), 1u);
    EXPECT_EQ(accessReports, std::vector<bool>{true});
}

TEST_F(CalendarSyncManager, AnAccessReplyAfterTheManagerWentDoesNothing) {
    store->repliesOnAnotherThread = true;
    manager->requestForCalendarAccess();
    // The manager goes while its request is open. Replies are handled through the scheduler, so
    // this one comes up in advance() at the earliest and has to leave the key unset.
    manager.reset();
    scheduler->advance(1);
    EXPECT_FALSE(defaults->boolForKey("ZKCalendarWasAccessGrandedAtLastStart"));
}

TEST_F(CalendarSyncManager, ALaterRequestLeadsToTheAccessSettings) {
    // A stored value, even false, shows that access was asked for before. The request then leaves
    // the store alone and offers the settings, whereas with no value it goes to the store.
    defaults->setBoolForKey(false, "ZKCalendarWasAccessGrandedAtLastStart");
    manager->requestForCalendarAccess();
    EXPECT_EQ(store->accessRequests, 0);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].buttons, (std::vector<std::string>{"Open Settings", "Cancel"}));
    alerts.answer(0);
    EXPECT_EQ(opener.opened, std::vector<std::string>{store->accessSettingsUrl()});
}

TEST_F(CalendarSyncManager, AnEmptySelectionMakesTheDefaultCalendar) {
    store->addSource(CalendarSourceType::Local);
    connect();
    ASSERT_TRUE(manager->currentCalendar());
    EXPECT_EQ(manager->currentCalendar()->title, ZKCalendarSyncManager::defaultCalendarName());
    EXPECT_EQ(selection,
              manager->currentCalendar()->identifier + "&&&" + ZKCalendarSyncManager::defaultCalendarName());
    EXPECT_EQ(manager->lastSyncedSelectedCalendarIdentifiersString(), selection);
    EXPECT_EQ(manager->selectedCalendarIndex(), 0u);
}

TEST_F(CalendarSyncManager, ChoosingTheCurrentTargetDoesNothing) {
    store->addCalendar("Work");
    selection = "&&&Work";
    connect();
    const int saves = store->eventSaves, syncs = syncsFinished;
    // Added after connecting, so the task has no event yet. A synchronisation set off by the
    // choice would save one and change the count.
    addTask("T", "2024-05-07 10:00:00");
    manager->selectCalendarAtIndex(manager->selectedCalendarIndex());
    EXPECT_EQ(store->eventSaves, saves);
    EXPECT_EQ(syncsFinished, syncs);
}

TEST_F(CalendarSyncManager, AReadOnlyCalendarKeepsTheTargetAndSaysWhy) {
    store->addCalendar("Work");
    store->addCalendar("Holidays", false);
    selection = "&&&Work";
    connect();
    const std::string before = *selection;
    manager->selectCalendarAtIndex(1);
    EXPECT_EQ(manager->currentCalendar()->title, "Work");
    EXPECT_EQ(selection, before);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "This calendar doesn't allow content modifications.");
}

TEST_F(CalendarSyncManager, ChoosingAnotherCalendarMovesTheEvents) {
    const std::string work = store->addCalendar("Work");
    const std::string home = store->addCalendar("Home");
    selection = "&&&Work";
    // Added before connecting, so the first synchronisation already puts its event into "Work" and
    // there is something to move.
    addTask("T", "2024-05-07 10:00:00");
    connect();
    ASSERT_EQ(store->storedEvents(work).size(), 1u);
    manager->selectCalendarAtIndex(1);
    scheduler->runPending();
    EXPECT_EQ(store->storedEvents(work).size(), 0u);
    EXPECT_EQ(storedEvents(home), "T 05-07 10:00-11:00");
    EXPECT_EQ(selection, home + "&&&Home");
}

TEST_F(CalendarSyncManager, AnotherDevicesSelectionTakesTheLocalCalendarOfItsTitleAndAppendsItsId) {
    const std::string work = store->addCalendar("Work");
    // No calendar here has the identifier "remote-id", so the title decides. The local identifier
    // is then added behind "|||" and the foreign one stays, which lets one string name the
    // calendar on both devices.
    selection = "remote-id&&&Work";
    connect();
    ASSERT_TRUE(manager->currentCalendar());
    EXPECT_EQ(manager->currentCalendar()->identifier, work);
    EXPECT_EQ(selection, "remote-id|||" + work + "&&&Work");
    EXPECT_EQ(store->calendars().size(), 1u);
}

TEST_F(CalendarSyncManager, ARenameOnAnotherDeviceRenamesTheCalendarHere) {
    const std::string work = store->addCalendar("Work");
    selection = work + "&&&Work";
    connect();
    // The identifier still matches and only the title differs from the one last synchronised,
    // which marks a rename and not another calendar.
    selection = work + "&&&Office";
    manager->sync();
    scheduler->advance(1);
    EXPECT_EQ(store->storedCalendars().at(0).title, "Office");
    EXPECT_EQ(manager->lastSyncedCalendar()->title(), "Office");
}

TEST_F(CalendarSyncManager, SwitchingTheMirrorOffRemovesItsEvents) {
    const std::string work = store->addCalendar("Work");
    selection = "&&&Work";
    addTask("T", "2024-05-07 10:00:00");
    connect();
    ASSERT_EQ(store->storedEvents(work).size(), 1u);
    // Switching off takes the mirrored events out of the store and also drops access, so the
    // manager lists no calendars any more.
    manager->setIsCalendarSyncEnabled(false);
    scheduler->advance(1);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(store->storedEvents(work).empty());
    EXPECT_FALSE(manager->isAccessGranded());
    EXPECT_EQ(manager->calendarsCount(), 0u);
}

TEST_F(CalendarSyncManager, SwitchingOnWithoutAccessAsksTheUser) {
    store->grantsAccess = false;
    // Off before the delegate and data source are set, so the request comes from switching on and
    // not from connecting.
    enabled = false;
    manager->setDelegate(this);
    manager->setDataSource(this);
    manager->setIsCalendarSyncEnabled(true);
    scheduler->advance(1);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(accessReports, std::vector<bool>{false});
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(manager->calendarTitleAtIndex(0), "No access");
    EXPECT_EQ(manager->selectedCalendarIndex(), ZKNotFound);
}

// The mirror's own files damaged, or of another kind: the synchronisation still neither renames
// the calendar nor duplicates an event.
TEST_F(CalendarSyncManager, DamagedStoredStateHarmsNothing) {
    struct Case {
        const char* name;
        std::string calendarFile;
        std::string tasksFile;
    };
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const Case cases[] = {
        {"not property lists", "garbage", std::string("bplist00\xff\x01", 10)},
        {"the wrong types", xml + "<string>x</string></plist>",
         xml + "<dict><key>a</key><integer>1</integer></dict></plist>"},
        {"arrays of the wrong items", xml + "<array/></plist>",
         xml + "<array><string>x</string><dict/><array/></array></plist>"},
        {"another class", xml + "<dict><key>className</key><string>KTTask</string></dict></plist>",
         xml + "<array><dict><key>className</key><string>ZKSystemCalendarSynchronizer</string></dict></array>"
               "</plist>"},
    };
    const std::string work = store->addCalendar("Work");
    selection = work + "&&&Work";
    addTask("T", "2024-05-07 10:00:00");
    connect();
    // The cases share one manager and one calendar, so each begins with what the previous
    // synchronisation left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder.path() + "/lastSyncedCalendar.plist", std::ios::binary) << c.calendarFile;
        std::ofstream(folder.path() + "/lastSyncedTasksArray.plist", std::ios::binary) << c.tasksFile;
        // Asks for a rename. With the last synchronised calendar unreadable there is no earlier
        // title to compare with, so the calendar's own title "Work" stands.
        selection = work + "&&&Office";
        manager->sync();
        scheduler->advance(1);
        EXPECT_EQ(store->storedCalendars().at(0).title, "Work");
        EXPECT_EQ(storedEvents(work), "T 05-07 10:00-11:00");
        // The base lists "T" again, so the synchronisation has replaced the damaged one.
        EXPECT_EQ(baseTitles(), "T");
    }
}

// A stored base of a hundred tasks that all name one 1 MiB title (the title stored once, about 1 MiB
// on disk) was read with a copy of it in each task, past the bound of sixteen times the file plus
// 64 MiB, and one listing one empty task 200,000 times (a byte each) made as many tasks. Each reads
// as no base, as a damaged one does.
TEST_F(CalendarSyncManager, AStoredBaseNamingOneValueInEveryTaskIsNotRead) {
    // Has to live until the file is written: with the title stored a hundred times the file would
    // be about 100 MiB, and the bound would rise with it.
    const EveryRepeatStoredOnce storedOnce;
    auto task = ZKTreeItem::create<KTTask>();
    task->setTitle("T");
    Value::Dictionary stored = ZKTreeItemDictionary::toDictionary(*task);
    // Makes sure that "title" is the key in use. Under a wrong key the large text would be an
    // extra entry and not the task's title.
    ASSERT_EQ(Value(stored)["title"], Value("T"));
    // The text is 1 MiB, so a hundred tasks with a copy each need 100 MiB, while the bound for a
    // file of about 1 MiB is 16 + 64 = 80 MiB.
    stored.insert_or_assign("title", Value::sharedText(std::make_shared<const std::string>(1 << 20, 't')));
    const std::string path = folder.path() + "/lastSyncedTasksArray.plist";
    ASSERT_FALSE(PropertyList::writeBinaryFile(path, Value(Value::Array(100, Value(stored)))));
    ASSERT_LT(std::filesystem::file_size(path), std::uintmax_t(2) << 20);
    EXPECT_TRUE(manager->lastSyncedTasksArray().empty());

    // Two objects are enough: an array of 200,000 one-byte references and the empty task that each
    // of them names.
    std::ofstream(path, std::ios::binary)
        << handMade({"\xAF\x12" + bigEndian(200'000, 4) + std::string(200'000, '\x01'), "\xD0"});
    EXPECT_TRUE(manager->lastSyncedTasksArray().empty());
}

// ---- Titles -------------------------------------------------------------------------------------

// The wanted title comes from other devices; it once became a pattern, so "[" threw and ".*"
// took whatever calendar came first.
TEST_F(CalendarSyncManager, ACalendarIsFoundByItsWholeExactTitleOnly) {
    struct Case {
        std::vector<std::string> existing;
        std::string wanted;
        bool found; // else a new calendar of that title
    };
    // Read as a pattern, "a+b" would match "aab" and miss its own text, so the two rows with it
    // tell a comparison from a match. "Workshop" rules out a match on part of a title.
    const Case cases[] = {
        {{"Work", "Work (home)"}, "Work (home)", true},
        {{"Work"}, "Work (home)", false},
        {{"x"}, "[", false},
        {{"["}, "[", true},
        {{"anything"}, ".*", false},
        {{"aab", "a+b"}, "a+b", true},
        {{"aab"}, "a+b", false},
        {{"Workshop"}, "Work", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        auto owned = std::make_unique<FakeCalendarStore>();
        // Taken before the store moves into the manager, which owns it from then on; the reference
        // holds as long as lookup does.
        FakeCalendarStore& calendars = *owned;
        for (const auto& title : c.existing)
            calendars.addCalendar(title);
        HVCalendarSyncManager lookup(std::move(owned), *defaults, folder.path());
        std::optional<CalendarInfo> calendar;
        EXPECT_NO_THROW(calendar = lookup.calendarWithTitle(c.wanted));
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->title, c.wanted);
        // A title that was found adds nothing, one that was not adds one calendar: looking for "["
        // beside "x" leaves two.
        EXPECT_EQ(calendars.storedCalendars().size(), c.existing.size() + (c.found ? 0 : 1));
    }
}

TEST_F(CalendarSyncManager, ACalendarIsPlacedInThePreferredSourceThatTakesIt) {
    store->addSource(CalendarSourceType::Birthdays);
    // The birthdays source comes first and is passed over, so the new calendar lands in the source
    // at index 1.
    store->addSource(CalendarSourceType::Local);
    auto calendar = manager->calendarWithTitle("New");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->sourceIdentifier, store->sources()[1].identifier);
}

TEST_F(CalendarSyncManager, ACalendarNoSourceTakesIsNoTarget) {
    store->addSource(CalendarSourceType::Local);
    store->setFailing(FakeCalendarStore::Operation::SaveCalendar, true);
    EXPECT_FALSE(manager->calendarWithTitle("New"));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Unable to create default calendar. Try to relaunch the app.");
}

// A calendar whose commit failed (a folder we may not write) is neither listed nor left staged.
TEST_F(CalendarSyncManager, ACalendarThatCouldNotBeStoredIsNotListed) {
    store->addSource(CalendarSourceType::Local);
    // The commit fails here and not the save, so the calendar is already staged in the store when
    // the error comes and has to be taken back.
    store->setFailing(FakeCalendarStore::Operation::Commit, true);
    selection = "&&&Work";
    connect();
    EXPECT_FALSE(manager->currentCalendar());
    EXPECT_TRUE(store->calendars().empty());
    EXPECT_EQ(manager->calendarsCount(), 0u);
}

// The mirror with its removal hook in reach and the due-date rule chosen by the test.
class RemovalHookMirror : public HVCalendarSyncManager {
  public:
    using HVCalendarSyncManager::HVCalendarSyncManager;
    using ZKCalendarSyncManager::calendarSyncableItemWasremovedFromSystemCalendar;
    // Read at each call of the override below, so one mirror can serve both rules.
    bool mergesDueDates = true;

  protected:
    bool useDefaultDueDateMergeMechanism() const override { return mergesDueDates; }
};

TEST_F(CalendarSyncManager, ATaskWhoseEventLeftTheCalendarLosesItsDueDateOnlyWhenDueDatesAreMerged) {
    RemovalHookMirror mirror(std::make_unique<FakeCalendarStore>(), *defaults, folder.path());
    const double due = at("2024-05-07 09:00:00");
    // When due dates are merged, the removed event sets the date to 0 and the reminder to -1.
    // Otherwise the task keeps its due date and the 900 set below.
    const struct {
        bool mergesDueDates;
        double due, reminder;
    } rows[] = {{true, 0, -1}, {false, due, 900}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mergesDueDates);
        auto task = addTask("T", local(due));
        task->setRemindMeDate(900);
        mirror.mergesDueDates = row.mergesDueDates;
        mirror.calendarSyncableItemWasremovedFromSystemCalendar(*task);
        EXPECT_EQ(task->dueDate(), row.due);
        EXPECT_EQ(task->remindMeDate(), row.reminder);
    }
}

} // namespace
