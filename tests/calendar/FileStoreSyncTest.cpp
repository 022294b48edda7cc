#include "platform/calendar/FileCalendarStore.h"
#include "tests/calendar/MirrorFixture.h"
#include "tests/support/FileBytes.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The file store, where another program's write can land just before the mirror's next save.
class InterruptedFileStore : public FileCalendarStore {
  public:
    using FileCalendarStore::FileCalendarStore;
    std::optional<ZKError> saveEvent(CalendarEvent& event, bool commit) override {
        if (auto write = std::exchange(beforeNextSave, nullptr)) write();
        return FileCalendarStore::saveEvent(event, commit);
    }
    std::optional<ZKError> commit() override {
        ++commits;
        if (auto hold = std::exchange(beforeNextCommit, nullptr)) hold();
        return FileCalendarStore::commit();
    }
    std::function<void()> beforeNextSave, beforeNextCommit;
    std::atomic<int> commits = 0;
};

// An edit of one field of a task, and that field as the event and the task hold it.
struct FieldEdit {
    const char* field;
    std::function<void(KTTask&)> edit;
    std::function<std::string(const CalendarEvent&)> eventValue;
    std::function<std::string(const KTTask&)> taskValue;
};

// A commit held on the mirror's queue until released.
struct HeldWrite {
    std::promise<void> entered, released;
};

// The mirror against the iCalendar files, with a second store on the folder as another program.
class FileStoreSync : public MirrorFixture {
  public:
    void SetUp() override {
        MirrorFixture::SetUp();
        makeManager();
        store = nullptr;
    }
    void makeManager() {
        manager.reset();
        auto owned = std::make_unique<InterruptedFileStore>(calendars());
        files = owned.get();
        manager = std::make_unique<HVCalendarSyncManager>(std::move(owned), *defaults, folder.path());
    }
    void syncNow() {
        manager->sync();
        scheduler->advance(1);
    }
    // Title, note and due date.
    std::vector<FieldEdit> fieldEdits() const {
        return {
            {"title", [](KTTask& t) { t.setTitle("Call back"); }, [](const CalendarEvent& e) { return e.title; },
             [](const KTTask& t) { return t.title(); }},
            {"note", [](KTTask& t) { t.setNote("New note"); },
             [](const CalendarEvent& e) { return e.notes.value_or(""); },
             [](const KTTask& t) { return t.note().value_or(""); }},
            {"due date", [this](KTTask& t) { t.setDueDate(at("2024-05-09 15:00:00")); },
             [this](const CalendarEvent& e) { return local(e.startDate.value_or(0)); },
             [this](const KTTask& t) { return local(t.dueDate()); }},
        };
    }
    // A new calendar folder and mirror with one task "Call", synchronised once.
    std::shared_ptr<KTTask> startWithACall() {
        std::filesystem::remove_all(calendars());
        selection.reset();
        tasks.clear();
        makeManager();
        manager->setLastSyncedTasksArray({});
        auto call = addTask("Call", "2024-05-07 10:00:00");
        call->setNote("Old note");
        connect();
        EXPECT_EQ(FileCalendarStore(calendars()).calendars().size(), 1u);
        return call;
    }
    // The edit is in the calendar, the task and the base, and stays there over two more runs; the
    // calendar's second event is titled `second`.
    void expectKeptEverywhere(const FieldEdit& c, const KTTask& call, const std::string& wanted,
                              const std::string& second) {
        for (int run = 0; run < 2; ++run) {
            FileCalendarStore other(calendars());
            const auto events = eventsOf(other);
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(c.eventValue(events[0]), wanted);
            EXPECT_EQ(events[1].title, second);
            EXPECT_EQ(c.taskValue(call), wanted);
            EXPECT_EQ(c.taskValue(*manager->lastSyncedTasksArray().at(0)), wanted);
            syncNow();
        }
    }

    // The next commit waits on the queue until releaseTheWrite; meanwhile the test runs the main
    // thread's steps by hand.
    void holdNextWrite() {
        held = std::make_shared<HeldWrite>();
        fileWork.reset();
        files->beforeNextCommit = [held = held] {
            held->entered.set_value();
            held->released.get_future().wait();
        };
    }
    // Runs the main thread's work until the held commit is under way.
    void runUntilTheWriteIsHeld() {
        auto entered = held->entered.get_future();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (entered.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the write never started";
            scheduler->runPending();
            std::this_thread::yield();
        }
    }
    // Starts a synchronisation and runs it until its commit is held.
    void syncUntilTheWriteIsHeld() {
        holdNextWrite();
        manager->sync();
        scheduler->advance(0.2);
        runUntilTheWriteIsHeld();
    }
    void releaseTheWrite() {
        held->released.set_value();
        followFileWork();
        scheduler->advance(1);
    }

    InterruptedFileStore* files = nullptr;
    std::shared_ptr<HeldWrite> held;
    std::string calendars() const { return folder.path() + "/Calendars"; }
    std::vector<CalendarEvent> eventsOf(const FileCalendarStore& other) const {
        return other
            .events(other.calendars().at(0).identifier, at("2024-01-01 00:00:00"), at("2025-01-01 00:00:00"))
            .value();
    }
};

TEST_F(FileStoreSync, ASynchronisationRunsAgainstTheCalendarFiles) {
    settings->setAllDayTaskRemindTime(36000);
    auto call = addTask("Call, then write", "2024-05-07 10:00:00");
    call->setNote("Line 1\nLine 2");
    call->setRemindMeDate(900);
    auto holiday = addTask("Holiday", "2024-05-08 00:00:00");
    holiday->setAllDayTask(true);
    holiday->setRemindMeDate(0);
    connect();

    FileCalendarStore other(calendars());
    ASSERT_EQ(other.calendars().size(), 1u);
    EXPECT_EQ(other.calendars()[0].title, ZKCalendarSyncManager::defaultCalendarName());
    auto events = eventsOf(other);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].title, "Call, then write");
    EXPECT_EQ(events[0].notes, "Line 1\nLine 2");
    EXPECT_EQ(events[0].alarms.at(0).relativeOffset, -900);
    EXPECT_TRUE(events[1].allDay);
    EXPECT_EQ(events[1].alarms.at(0).relativeOffset, 36000);
    EXPECT_EQ(call->idsInCalendarsArray(), std::vector<std::string>{events[0].externalIdentifier});

    // The other program renames one event and moves it by an hour; the task completes the other.
    events[0].title = "Call";
    *events[0].startDate += 3600;
    *events[0].endDate += 3600;
    ASSERT_FALSE(other.saveEvent(events[0], true));
    holiday->setCompletionState(3);
    manager->sync();
    scheduler->advance(1);

    EXPECT_EQ(call->title(), "Call");
    EXPECT_EQ(local(call->dueDate()), "2024-05-07 11:00:00");
    other.reset();
    events = eventsOf(other);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Call");
    EXPECT_EQ(baseTitles(), "Call");
}

// Bytes that are no UTF-8 in another program's event reach the task as U+FFFD, so the tasks can
// still be stored.
TEST_F(FileStoreSync, ATitleThatIsNoUtf8ReachesTheTaskRepaired) {
    auto call = addTask("Call", "2024-05-07 10:00:00");
    connect();
    FileCalendarStore other(calendars());
    auto events = eventsOf(other);
    events.at(0).title = "Bad \xff title";
    ASSERT_FALSE(other.saveEvent(events[0], true));
    manager->sync();
    scheduler->advance(1);
    EXPECT_EQ(call->title(), "Bad \uFFFD title");
    EXPECT_EQ(baseTitles(), call->title());
}

// The calendar file keeps a carriage return as a line feed; the mirror read that back as a rename
// in the calendar and changed the task's title.
TEST_F(FileStoreSync, ATitleWithACarriageReturnIsNoRename) {
    auto call = addTask("Call\rback", "2024-05-07 10:00:00");
    connect();
    syncNow();
    EXPECT_EQ(call->title(), "Call\rback");
    FileCalendarStore other(calendars());
    EXPECT_EQ(eventsOf(other).at(0).title, "Call\nback");
}

// Another program adds an event after the mirror read the file and before it saves the user's edit:
// the save is refused, and the mirror reads the file again and saves the edit in the same run.
TEST_F(FileStoreSync, AnEditRefusedBecauseTheFileChangedIsSavedAgainNotReverted) {
    for (const FieldEdit& c : fieldEdits()) {
        SCOPED_TRACE(c.field);
        auto call = startWithACall();
        c.edit(*call);
        const std::string wanted = c.taskValue(*call);
        files->beforeNextSave = [this] {
            FileCalendarStore other(calendars());
            CalendarEvent theirs;
            theirs.calendarIdentifier = other.calendars().at(0).identifier;
            theirs.title = "Theirs";
            theirs.startDate = at("2024-05-08 09:00:00");
            theirs.endDate = at("2024-05-08 10:00:00");
            ASSERT_FALSE(other.saveEvent(theirs, true));
        };
        syncNow();
        EXPECT_EQ(files->beforeNextSave, nullptr) << "the other program wrote";
        expectKeptEverywhere(c, *call, wanted, "Theirs");
    }
}

// The user edits a task while a synchronisation writes the calendar on the mirror's queue: what is
// written is older than the task, and the next run carries the edit to the calendar.
TEST_F(FileStoreSync, AnEditMadeWhileTheCalendarIsWrittenIsNeitherLostNorReverted) {
    for (const FieldEdit& c : fieldEdits()) {
        SCOPED_TRACE(c.field);
        auto call = startWithACall();
        addTask("Later", "2024-05-08 09:00:00");
        syncUntilTheWriteIsHeld();

        c.edit(*call);
        const std::string wanted = c.taskValue(*call);
        releaseTheWrite();
        EXPECT_EQ(c.taskValue(*call), wanted);
        EXPECT_NE(c.eventValue(eventsOf(FileCalendarStore(calendars())).at(0)), wanted);
        syncNow();
        expectKeptEverywhere(c, *call, wanted, "Later");
    }
}

// Quitting while the calendar is written waits for the write and its base.
TEST_F(FileStoreSync, QuittingWhileTheCalendarIsWrittenFinishesTheWrite) {
    addTask("Call", "2024-05-07 10:00:00");
    connect();
    addTask("Later", "2024-05-08 09:00:00");
    syncUntilTheWriteIsHeld();

    std::thread release([held = held] { held->released.set_value(); });
    manager.reset();
    release.join();

    const auto events = eventsOf(FileCalendarStore(calendars()));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].title, "Later");
    makeManager();
    EXPECT_EQ(baseTitles(), "Call,Later");
}

// The base forgotten while a synchronisation writes (the mirror turned off after its calendar went)
// stays forgotten: the write under way must not store its older base over it.
TEST_F(FileStoreSync, ABaseForgottenDuringAWriteStaysForgotten) {
    addTask("Call", "2024-05-07 10:00:00");
    connect();
    addTask("Later", "2024-05-08 09:00:00");
    syncUntilTheWriteIsHeld();

    manager->deleteAllSyncableEventsFromTheCalendar(std::nullopt);
    releaseTheWrite();
    EXPECT_EQ(baseTitles(), "");
}

// Synchronisations asked for while one writes wait and merge into one run each way they come:
// the queued one and the debounced start.
TEST_F(FileStoreSync, SynchronisationsAskedForDuringAWriteRunOnceAfterIt) {
    auto call = addTask("Call", "2024-05-07 10:00:00");
    connect();
    syncUntilTheWriteIsHeld();
    const int commits = files->commits;

    call->setTitle("Call back");
    for (int i = 0; i < 3; ++i) {
        manager->sync();
        manager->syncTasksWithCalendar(manager->currentCalendar());
    }
    releaseTheWrite();

    EXPECT_EQ(files->commits, commits + 2);
    const auto events = eventsOf(FileCalendarStore(calendars()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Call back");
    EXPECT_EQ(baseTitles(), "Call back");
}

// Another program stored the event's start with seconds: the last-sync copy, which has none, was
// 30 s from the unchanged event, read as a move in the calendar, and the user's move of the task
// was undone.
TEST_F(FileStoreSync, AMoveOfTheTaskMovesAnEventWhoseStartHasSeconds) {
    auto call = addTask("Call", "2024-05-07 10:00:00");
    connect();
    FileCalendarStore other(calendars());
    auto events = eventsOf(other);
    *events.at(0).startDate += 30;
    *events.at(0).endDate += 30;
    ASSERT_FALSE(other.saveEvent(events[0], true));
    syncNow();
    EXPECT_EQ(local(call->dueDate()), "2024-05-07 10:00:00");

    call->setDueDate(at("2024-05-07 11:00:00"));
    syncNow();
    EXPECT_EQ(local(call->dueDate()), "2024-05-07 11:00:00");
    other.reset();
    EXPECT_EQ(local(eventsOf(other).at(0).startDate.value_or(0)), "2024-05-07 11:00:00");

    // A move in the calendar still reaches the task, to the minute.
    events = eventsOf(other);
    *events.at(0).startDate += 3600 + 45;
    *events.at(0).endDate += 3600 + 45;
    ASSERT_FALSE(other.saveEvent(events[0], true));
    syncNow();
    EXPECT_EQ(local(call->dueDate()), "2024-05-07 12:00:00");
}

// Ids made of file names split the selection string at "|||" or "&&&": the selection grew with each
// run, or the chosen calendar was lost. A title holding "&&&" split it into three, which named no
// calendar: each run removed the mirrored events and lost the chosen calendar.
TEST_F(FileStoreSync, CalendarsWhoseFileNamesOrTitlesHoldTheSeparatorsStayChosen) {
    const std::pair<std::string, std::string> cases[] = {
        {"team|||shared", "Chosen"}, {"R&&&D", "Chosen"}, {"100%", "Chosen"},
        {"line\nbreak", "Chosen"},   {"rd", "R&&&D"},     {"qa", "Q|||A"},
    };
    for (const auto& [name, title] : cases) {
        SCOPED_TRACE(name + " " + title);
        std::filesystem::remove_all(calendars());
        std::filesystem::create_directories(calendars());
        writeBytes(calendars() + "/" + name + ".ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//"
                                                      "EN\r\nX-WR-CALNAME:" + title + "\r\nEND:VCALENDAR\r\n");
        const std::string id = FileCalendarStore(calendars()).calendars().at(0).identifier;
        selection = id + "&&&" + title;
        tasks.clear();
        addTask("Call", "2024-05-07 10:00:00");
        makeManager();
        connect();
        syncNow();
        EXPECT_EQ(selection, id + "&&&" + title);
        EXPECT_EQ(FileCalendarStore(calendars()).calendars().size(), 1u);
        EXPECT_NE(readBytes(calendars() + "/" + name + ".ics").find("SUMMARY:Call"), std::string::npos);
    }
}

} // namespace

// Two tasks of the base may name one event: a damaged base lists a task twice, or a task reached
// this device with another's event ids. Their event is removed once, and the run completes.
TEST_F(FileStoreSync, AnEventNamedByTwoTasksIsRemovedOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<KTTask>& call)> share, finish;
    };
    const std::vector<Case> cases = {
        {"deleted task listed twice",
         [this](const auto& call) { manager->setLastSyncedTasksArray({call, call}); },
         [this](const auto&) { tasks.clear(); }},
        {"completed tasks sharing the event",
         [this](const auto& call) {
             addTask("Copy", "2024-05-07 10:00:00")->setCalendarID(call->calendarID());
             syncNow();
             ASSERT_EQ(baseTitles(), "Call,Copy");
         },
         [this](const auto&) {
             for (const auto& task : tasks)
                 task->setCompletionState(3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = startWithACall();
        c.share(call);
        c.finish(call);
        syncNow();
        EXPECT_TRUE(eventsOf(FileCalendarStore(calendars())).empty());
        EXPECT_EQ(baseTitles(), "");
    }
}
