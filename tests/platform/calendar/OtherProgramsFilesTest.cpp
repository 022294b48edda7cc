#include "platform/calendar/FileCalendarStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

// Calendar files that other programs share with the store: what they keep in them survives our
// writes, and files made to hurt a reader are never handed to libical.
namespace {

namespace fs = std::filesystem;

// A weekly meeting in Berlin time, with what newer programs store around it (RFC 9073 components,
// IANA properties, odd folding and case) and a to-do the store knows nothing of.
const std::string kShared =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nX-WR-CALNAME:Team\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20240304T100000\r\nDTEND;TZID=Europe/Berlin:20240304T101500\r\n"
    "RRULE:FREQ=WEEKLY\r\nSUMMARY:Standup\r\nLOCATION-TYPE:office,meeting-room\r\n"
    "STRUCTURED-DATA;VALUE=TEXT;FMTTYPE=application/ld+json;SCHEMA=\"https://schema.org/Event\":{\"a\":\r\n"
    " [1,2]}\r\n"
    "x-other-note;lang=de:Bitte p\r\n\tünktlich\r\n"
    "BEGIN:VLOCATION\r\nUID:room\r\nNAME:Room 4\r\nLOCATION-TYPE:office\r\nEND:VLOCATION\r\n"
    "BEGIN:PARTICIPANT\r\nUID:anna\r\nPARTICIPANT-TYPE:ACTIVE\r\nCALENDAR-ADDRESS:mailto:anna@example.org\r\n"
    "END:PARTICIPANT\r\n"
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nATTACH:file:///bell.oga\r\nEND:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VTODO\r\nUID:todo\r\nSUMMARY:Not ours\r\nEND:VTODO\r\n"
    "BEGIN:VEVENT\r\nUID:other\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240507T100000Z\r\n"
    "SUMMARY:Untouched\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class OtherProgramsFilesTest : public PinnedCalendarTest {
  protected:
    void SetUp() override {
        pin("Europe/Berlin", 2);
        fs::create_directories(folderPath());
    }
    std::string folderPath() const { return folder.path() + "/Calendars"; }
    std::string path(const std::string& name) const { return folderPath() + "/" + name; }
    static CalendarEvent eventOf(const FileCalendarStore& store, const std::string& calendar,
                                 const std::string& uid) {
        const auto events = store.events(calendar, 0, 4102444800).value();
        for (const auto& event : events)
            if (event.externalIdentifier == uid) return event;
        ADD_FAILURE() << "no event " << uid;
        return {};
    }

    TemporaryFolder folder;
};

// A save rewrote the whole file through libical: other programs' components and properties vanished
// or became X-LIC-ERROR lines, and a title-only save moved a Berlin series to UTC.
TEST_F(OtherProgramsFilesTest, ASaveChangesOnlyTheLinesOfWhatChanged) {
    struct Case {
        const char* name;
        std::function<void(CalendarEvent&)> edit;
        std::string from, to;
    };
    const Case cases[] = {
        {"title", [](CalendarEvent& e) { e.title = "Daily"; }, "SUMMARY:Standup\r\n", "SUMMARY:Daily\r\n"},
        {"note", [](CalendarEvent& e) { e.notes = "Agenda"; }, "\tünktlich\r\n",
         "\tünktlich\r\nDESCRIPTION:Agenda\r\n"},
        {"times",
         [](CalendarEvent& e) {
             *e.startDate += 3600;
             *e.endDate += 3600;
         },
         "DTSTART;TZID=Europe/Berlin:20240304T100000\r\nDTEND;TZID=Europe/Berlin:20240304T101500\r\n",
         "DTSTART:20240304T100000Z\r\nDTEND:20240304T101500Z\r\n"},
        {"alarm", [](CalendarEvent& e) { e.alarms.push_back({.relativeOffset = -600, .absoluteDate = {}}); },
         "END:VALARM\r\nEND:VEVENT",
         "END:VALARM\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nDESCRIPTION:Reminder\r\nEND:"
         "VALARM\r\n"
         "END:VEVENT"},
        {"nothing", [](CalendarEvent&) {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("team.ics"), kShared);
        FileCalendarStore store(folderPath());
        CalendarEvent event = eventOf(store, "team", "standup");
        EXPECT_EQ(local(*event.startDate), "2024-03-04 10:00:00");
        c.edit(event);
        ASSERT_FALSE(store.saveEvent(event, true));
        EXPECT_EQ(readBytes(path("team.ics")), replaced(kShared, c.from, c.to));
        EXPECT_EQ(eventOf(FileCalendarStore(folderPath()), "team", "standup"), event);
    }
}

// An event 99,999,999 weeks long made every listing expand it in libical, at a cost that grows with
// its length: such an end is cut at the listing's end before anything expands it, and saving
// the event's title leaves its length as the other program wrote it.
TEST_F(OtherProgramsFilesTest, AnAbsurdLengthEndsAtTheListingsEndAndIsKept) {
    const std::string text = replaced(kShared, "DTSTART:20240507T100000Z\r\n",
                                      "DTSTART:20240507T100000Z\r\nDURATION:P99999999W\r\n");
    writeBytes(path("team.ics"), text);
    FileCalendarStore store(folderPath());
    const double end = at("2025-01-01 00:00:00");
    std::optional<CalendarEvent> listed;
    const auto events = store.events("team", at("2024-01-01 00:00:00"), end);
    for (const auto& event : events.value())
        if (event.externalIdentifier == "other") listed = event;
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->endDate, end);

    listed->title = "Renamed";
    ASSERT_FALSE(store.saveEvent(*listed, true));
    EXPECT_EQ(readBytes(path("team.ics")), replaced(text, "SUMMARY:Untouched", "SUMMARY:Renamed"));

    // A length that ends inside the listing is read as written.
    writeBytes(path("team.ics"), replaced(kShared, "DTSTART:20240507T100000Z\r\n",
                                          "DTSTART:20240507T100000Z\r\nDURATION:P1W\r\n"));
    store.reset();
    EXPECT_EQ(local(eventOf(store, "team", "other").endDate.value_or(0)), "2024-05-14 12:00:00");
}

TEST_F(OtherProgramsFilesTest, RenamingTheCalendarChangesOnlyItsTitleLine) {
    writeBytes(path("team.ics"), kShared);
    FileCalendarStore store(folderPath());
    CalendarInfo calendar = store.calendars().at(0);
    calendar.title = "Team, all";
    ASSERT_FALSE(store.saveCalendar(calendar, true));
    EXPECT_EQ(readBytes(path("team.ics")),
              replaced(kShared, "X-WR-CALNAME:Team\r\n", "X-WR-CALNAME:Team\\, all\r\n"));
}

// Completing a task removed only the event's first part: instances another program had moved stayed.
TEST_F(OtherProgramsFilesTest, RemovingAnEventRemovesItsMovedInstancesToo) {
    const auto vevent = [](const std::string& uid, const std::string& more) {
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240506T100000Z\r\n" +
               more + "END:VEVENT\r\n";
    };
    writeBytes(path("c.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n" +
                                  vevent("task", "RRULE:FREQ=DAILY\r\n") +
                                  vevent("task", "RECURRENCE-ID:20240507T100000Z\r\n") + vevent("kept", "") +
                                  vevent("task", "RECURRENCE-ID:20240508T100000Z\r\n") + "END:VCALENDAR\r\n");
    FileCalendarStore store(folderPath());
    ASSERT_FALSE(store.removeEvent(eventOf(store, "c", "task"), true));
    const auto left = FileCalendarStore(folderPath()).events("c", 0, 4102444800).value();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].externalIdentifier, "kept");
}

// A calendar file that is a link is written through: the link stays and the file it names changes.
TEST_F(OtherProgramsFilesTest, SavingThroughALinkWritesTheLinkedFile) {
    fs::create_directories(folder.path() + "/elsewhere");
    const std::string real = folder.path() + "/elsewhere/team.ics";
    for (const std::string& target : {real, std::string("../elsewhere/team.ics")}) {
        SCOPED_TRACE(target);
        writeBytes(real, kShared);
        fs::remove(path("linked.ics"));
        fs::create_symlink(target, path("linked.ics"));
        FileCalendarStore store(folderPath());
        CalendarEvent event = eventOf(store, "linked", "standup");
        event.title = "Daily";
        ASSERT_FALSE(store.saveEvent(event, true));
        EXPECT_TRUE(fs::is_symlink(path("linked.ics")));
        EXPECT_EQ(readBytes(real), replaced(kShared, "SUMMARY:Standup\r\n", "SUMMARY:Daily\r\n"));
        // The store's own write is no change by another program.
        event.title = "Standup";
        EXPECT_FALSE(store.saveEvent(event, true));
    }
}

// The calendar title was stored unescaped and read back escaped, and so travelled to other devices.
TEST_F(OtherProgramsFilesTest, CalendarTitlesReadBackAsSet) {
    const std::string titles[] = {
        "Back\\slash", "Two\nlines", "a,b;c:d", "\"Quoted\"", std::string(120, 'x') + " ü", "\\n"};
    FileCalendarStore store(folderPath());
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        CalendarInfo calendar{.identifier = {}, .title = "First", .sourceIdentifier = store.sources().at(0).identifier};
        ASSERT_FALSE(store.saveCalendar(calendar, true));
        calendar.title = title;
        ASSERT_FALSE(store.saveCalendar(calendar, true));
        const auto calendars = FileCalendarStore(folderPath()).calendars();
        EXPECT_TRUE(std::any_of(calendars.begin(), calendars.end(), [&](const auto& c) {
            return c.identifier == calendar.identifier && c.title == title;
        }));
    }
}

// A file of NUL bytes was read whole (and a larger one aborted), deep nesting crashed libical at
// free, and a time zone repeating every second hung the listing of events.
TEST_F(OtherProgramsFilesTest, HostileFilesAreLeftUntouchedNotOfferedAndLoggedOnce) {
    const std::string header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";
    const auto zone = [&](const std::string& rule) {
        return header + "BEGIN:VTIMEZONE\r\nTZID:Bad\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n" +
               "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:" + rule +
               "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
               "BEGIN:VEVENT\r\nUID:e\r\nDTSTART;TZID=Bad:20240507T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    std::string nested = header;
    for (int i = 0; i < 300000; ++i)
        nested += "BEGIN:X-A\r\n";
    const std::string hostile[] = {
        nested,
        zone("FREQ=SECONDLY"),
        zone("FREQ=YEARLY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23"),
        zone("FREQ=YEARLY;INTERVAL=0;BYMONTH=3"),
        zone("FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=1"),
        header + std::string(100, '\0') + "END:VCALENDAR\r\n",
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        names.push_back("hostile" + std::to_string(i) + ".ics");
        writeBytes(path(names.back()), hostile[i]);
    }
    // A gibibyte of NUL bytes, sparse so that the test writes nothing.
    names.push_back("huge.ics");
    writeBytes(path("huge.ics"), "");
    ASSERT_EQ(::truncate(path("huge.ics").c_str(), off_t(1) << 30), 0);
    writeBytes(path("good.ics"), zone("FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"));

    LogCapture log;
    FileCalendarStore store(folderPath());
    store.refreshSourcesIfNecessary();
    store.reset();
    ASSERT_EQ(store.calendars().size(), 1u);
    EXPECT_EQ(store.calendars()[0].identifier, "good");
    EXPECT_EQ(store.events("good", 0, 4102444800).value().size(), 1u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(store.events(names[i].substr(0, names[i].size() - 4), 0, 4102444800));
        EXPECT_EQ(
            std::count_if(log.lines.begin(), log.lines.end(),
                          [&](const std::string& line) { return line.find(names[i]) != std::string::npos; }),
            1);
        if (i < std::size(hostile)) {
            EXPECT_EQ(readBytes(path(names[i])), hostile[i]);
        }
    }
    EXPECT_EQ(fs::file_size(path("huge.ics")), std::uintmax_t(1) << 30);
    // A file that changed is looked at again.
    writeBytes(path("hostile1.ics"), zone("FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU"));
    store.refreshSourcesIfNecessary();
    EXPECT_EQ(store.calendars().size(), 2u);
}

} // namespace
