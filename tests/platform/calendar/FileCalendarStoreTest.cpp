/*
 * Checks the calendar store against real .ics files in a temporary folder. Most tests write
 * through one store and read back through a fresh one, so that the file and not the first store's
 * memory is what gets compared. Saving, removing and committing return something that is true on
 * failure, hence EXPECT_FALSE for success. The last argument of a save says whether it is
 * committed at once or waits for commit().
 */
#include "platform/calendar/FileCalendarStore.h"

#include "tests/support/PinnedCalendarTest.h"
#include "tests/support/TemporaryFolder.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

// Shows failures field by field.
void PrintTo(const CalendarEvent& e, std::ostream* out) {
    *out << "{" << e.identifier << " | " << e.externalIdentifier << " | " << e.title << " | "
         << e.notes.value_or("<none>") << " | " << e.startDate.value_or(-1) << "-" << e.endDate.value_or(-1)
         << (e.allDay ? " all-day" : "") << " | alarms";
    // An "@" after the offset marks an alarm that also has an absolute date.
    for (const auto& alarm : e.alarms)
        *out << " " << alarm.relativeOffset << (alarm.absoluteDate ? "@" : "");
    *out << "}";
}

namespace {

namespace fs = std::filesystem;

class FileCalendarStoreTest : public PinnedCalendarTest {
  protected:
    // The time zone is fixed so that wall-clock times, day lengths and conversions in the tests
    // come out the same on every machine.
    void SetUp() override { pin("Europe/Berlin", 2); }

    // Nothing creates this folder here: a store has to cope with its absence, and tests that plant
    // a file make it first.
    std::string folderPath() const { return folder.path() + "/Calendars"; }
    // A calendar made and committed through a store on the folder.
    CalendarInfo makeCalendar(FileCalendarStore& store, const std::string& title) {
        CalendarInfo calendar;
        calendar.title = title;
        calendar.sourceIdentifier = store.sources().at(0).identifier;
        // Saving fills in the identifier, which the tests then use for events and for the file's
        // name.
        EXPECT_FALSE(store.saveCalendar(calendar, true));
        return calendar;
    }
    CalendarEvent event(const CalendarInfo& calendar, const std::string& title, const std::string& start) {
        CalendarEvent e;
        e.calendarIdentifier = calendar.identifier;
        e.title = title;
        e.startDate = at(start);
        e.endDate = at(start) + 3600;
        return e;
    }
    std::vector<CalendarEvent> eventsOf(const FileCalendarStore& store, const CalendarInfo& calendar) {
        // A range wide enough for every date used in these tests; value() throws if the query
        // fails.
        return store.events(calendar.identifier, at("2000-01-01 00:00:00"), at("2100-01-01 00:00:00"))
            .value();
    }
    static std::string fileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryFolder folder;
};

TEST_F(FileCalendarStoreTest, EventsRoundTripThroughTheFile) {
    struct Case {
        const char* name;
        std::string title;
        std::optional<std::string> notes;
        const char* start;
        bool allDay;
        std::vector<double> alarms;
    };
    // Alarm offsets are seconds from the start: -900 is 15 minutes before. For the all-day event,
    // which starts at midnight, 36000 is 10:00 that day and -50400, 14 hours back, is 10:00 the
    // day before.
    const Case cases[] = {
        {"punctuation", "Lunch, with; Anna \\ Bob", "a,b;c\\d", "2024-05-07 12:30:00", false, {-900}},
        {"newlines", "Two\nlines", "first\nsecond\n\nthird", "2024-05-07 08:00:00", false, {}},
        {"non-ASCII", "Überprüfung – 日本語 ✓", std::nullopt, "2024-12-31 23:00:00", false, {0, 3600}},
        {"long folded",
         std::string(200, 'x') + " é",
         std::string(300, 'n'),
         "2024-05-07 09:00:00",
         false,
         {}},
        {"all-day", "Holiday", "Day off", "2024-05-07 00:00:00", true, {36000, -50400}},
        {"all-day across summer time", "Change", std::nullopt, "2024-03-31 00:00:00", true, {}},
    };
    std::vector<CalendarEvent> saved;
    CalendarInfo calendar;
    {
        FileCalendarStore store(folderPath());
        calendar = makeCalendar(store, "Work");
        for (const auto& c : cases) {
            CalendarEvent e = event(calendar, c.title, c.start);
            e.notes = c.notes;
            e.allDay = c.allDay;
            // Adds a calendar day, not 86400 seconds. In Berlin 2024-03-31 has only 23 hours, so
            // 86400 seconds would end the event at 01:00 on 1 April instead of midnight.
            if (c.allDay) e.endDate = Calendar::current()->adding(CalendarUnit::Day, 1, at(c.start));
            for (double offset : c.alarms) {
                CalendarAlarm alarm;
                alarm.relativeOffset = offset;
                e.alarms.push_back(alarm);
            }
            ASSERT_FALSE(store.saveEvent(e, false));
            EXPECT_FALSE(e.externalIdentifier.empty());
            // Kept after the save, so the copy includes the external identifier that the store
            // assigned.
            saved.push_back(e);
        }
        ASSERT_FALSE(store.commit());
    }
    const std::string text = fileText(folderPath() + "/" + calendar.identifier + ".ics");
    // In iCalendar text, commas, semicolons and backslashes are escaped by a backslash; each one
    // is doubled again here for the C++ literal.
    EXPECT_NE(text.find("SUMMARY:Lunch\\, with\\; Anna \\\\ Bob"), std::string::npos) << text;
    // An all-day event is written as a bare date, with no time or zone.
    EXPECT_NE(text.find("DTSTART;VALUE=DATE:20240507"), std::string::npos);
    // iCalendar folds lines at 75 octets, so the title's 200 x's can't appear as an unbroken run
    // of 80.
    EXPECT_EQ(text.find(std::string(80, 'x')), std::string::npos) << "long lines are folded";

    FileCalendarStore reread(folderPath());
    const auto events = eventsOf(reread, calendar);
    ASSERT_EQ(events.size(), saved.size());
    // Events are matched by position, so they must come back in the order saved, not by start: the
    // 12:30 case comes before the 08:00 one.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        CalendarEvent expected = saved[i];
        // The identifier is taken from the reread event and so not compared; the external
        // identifier must survive the file.
        expected.identifier = events[i].identifier;
        EXPECT_EQ(events[i], expected);
    }
    EXPECT_EQ(reread.calendars(), std::vector<CalendarInfo>{calendar});
}

// An offset past an int's range was cast to int unchecked (undefined); it is cut to the longest
// offset an alarm can hold, and a carriage return in a title comes back as the line break it is.
TEST_F(FileCalendarStoreTest, OffsetsPastTheLongestAreCutAndCarriageReturnsReadAsLineBreaks) {
    FileCalendarStore store(folderPath());
    const CalendarInfo calendar = makeCalendar(store, "Work");
    // Holds both a lone carriage return and a CR LF pair. The pair has to come back as one line
    // break, not two.
    CalendarEvent e = event(calendar, "One\rtwo\r\nthree", "2024-05-07 12:30:00");
    e.notes = "a\rb";
    for (double offset : {-1e10, 1e10, double(INT_MAX)}) {
        CalendarAlarm alarm;
        alarm.relativeOffset = offset;
        e.alarms.push_back(alarm);
    }
    ASSERT_FALSE(store.saveEvent(e, true));
    const auto events = eventsOf(FileCalendarStore(folderPath()), calendar);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "One\ntwo\nthree");
    EXPECT_EQ(events[0].notes, "a\nb");
    std::vector<double> offsets;
    for (const auto& alarm : events[0].alarms)
        offsets.push_back(alarm.relativeOffset);
    // Both 1e10 offsets are cut to the nearest limit, and INT_MAX, exactly at the limit, passes
    // unchanged. The lower limit is -INT_MAX, not INT_MIN.
    EXPECT_EQ(offsets, (std::vector<double>{-INT_MAX, INT_MAX, INT_MAX}));
}

TEST_F(FileCalendarStoreTest, ResetDropsWhatWasNotCommitted) {
    FileCalendarStore store(folderPath());
    const CalendarInfo calendar = makeCalendar(store, "Work");
    CalendarEvent kept = event(calendar, "Kept", "2024-05-07 10:00:00");
    ASSERT_FALSE(store.saveEvent(kept, true));
    // Two kinds of pending change are set up: a new event, and a new title for one already
    // committed. Both show in the store until reset() drops them.
    CalendarEvent dropped = event(calendar, "Dropped", "2024-05-07 11:00:00");
    ASSERT_FALSE(store.saveEvent(dropped, false));
    kept.title = "Renamed";
    ASSERT_FALSE(store.saveEvent(kept, false));
    ASSERT_EQ(eventsOf(store, calendar).size(), 2u);
    store.reset();
    const auto events = eventsOf(store, calendar);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Kept");
    // The committed event keeps its identifier across the reset, so callers can go on using it.
    EXPECT_EQ(events[0].identifier, kept.identifier);
}

TEST_F(FileCalendarStoreTest, AReadOnlyFileIsACalendarThatRefusesChanges) {
    CalendarInfo calendar;
    CalendarEvent stored;
    {
        FileCalendarStore store(folderPath());
        calendar = makeCalendar(store, "Shared");
        stored = event(calendar, "Stored", "2024-05-07 10:00:00");
        ASSERT_FALSE(store.saveEvent(stored, true));
    }
    const std::string path = folderPath() + "/" + calendar.identifier + ".ics";
    // Changed after the first store is gone; the store opened below finds the file already
    // read-only.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    const std::string before = fileText(path);

    FileCalendarStore store(folderPath());
    ASSERT_EQ(store.calendars().size(), 1u);
    EXPECT_FALSE(store.calendars()[0].allowsContentModifications);
    CalendarEvent added = event(calendar, "New", "2024-05-08 10:00:00");
    // Here true is the expected refusal. Adding, removing and renaming are each tried with an
    // immediate commit, and the file's text must stay the same.
    EXPECT_TRUE(store.saveEvent(added, true));
    EXPECT_TRUE(store.removeEvent(eventsOf(store, calendar).at(0), true));
    calendar.title = "Renamed";
    EXPECT_TRUE(store.saveCalendar(calendar, true));
    EXPECT_EQ(fileText(path), before);
}

TEST_F(FileCalendarStoreTest, FilesAreNamedByTheirIdNeverByTheTitle) {
    FileCalendarStore store(folderPath());
    const CalendarInfo calendar = makeCalendar(store, "../../escape");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folderPath()))
        names.push_back(entry.path().filename().string());
    // Compares the whole listing, so a leftover temporary file would fail the test too.
    EXPECT_EQ(names, std::vector<std::string>{calendar.identifier + ".ics"});
    EXPECT_FALSE(fs::exists(folder.path() + "/escape.ics"));
    // The title itself is stored unaltered; it just plays no part in the path.
    EXPECT_EQ(FileCalendarStore(folderPath()).calendars().at(0).title, "../../escape");
}

TEST_F(FileCalendarStoreTest, AFileThatIsNoCalendarIsLeftAloneAndNotOffered) {
    fs::create_directories(folderPath());
    const std::string path = folderPath() + "/broken.ics";
    std::ofstream(path) << "not a calendar";
    FileCalendarStore store(folderPath());
    EXPECT_TRUE(store.calendars().empty());
    // Makes the store write to the folder while the broken file is in it, to show that saving
    // doesn't touch that file either.
    makeCalendar(store, "Work");
    EXPECT_EQ(fileText(path), "not a calendar");
}

TEST_F(FileCalendarStoreTest, EventsFromOtherProgramsKeepWhatTheStoreDoesNotKnow) {
    fs::create_directories(folderPath());
    const std::string path = folderPath() + "/other.ics";
    // The event starts at 10:00 in London, which is 09:00 UTC in May and 11:00 in Berlin. It has a
    // duration of 30 minutes in place of an end, and an alarm set relative to that end.
    std::ofstream(path) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nX-WR-CALNAME:Other\r\n"
                           "BEGIN:VEVENT\r\nUID:abc\r\nDTSTAMP:20240101T000000Z\r\n"
                           "DTSTART;TZID=Europe/London:20240507T100000\r\nDURATION:PT30M\r\nSUMMARY:Call\r\n"
                           "LOCATION:Room 1\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\n"
                           "TRIGGER;RELATED=END:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    FileCalendarStore store(folderPath());
    const CalendarInfo calendar = store.calendars().at(0);
    auto events = eventsOf(store, calendar);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].externalIdentifier, "abc");
    EXPECT_EQ(local(*events[0].startDate), "2024-05-07 11:00:00");
    EXPECT_EQ(*events[0].endDate - *events[0].startDate, 1800);
    ASSERT_EQ(events[0].alarms.size(), 1u);
    // Five minutes before the end, counted from the start: 1800 - 300 = 1500 seconds.
    EXPECT_EQ(events[0].alarms[0].relativeOffset, 1500);
    // Changing the title makes the store write the event again; the location must survive that.
    events[0].title = "Call back";
    ASSERT_FALSE(store.saveEvent(events[0], true));
    EXPECT_NE(fileText(path).find("LOCATION:Room 1"), std::string::npos);
}

} // namespace
