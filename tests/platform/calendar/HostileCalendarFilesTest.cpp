/*
 * Drives a calendar store that keeps its calendars as .ics files, using files written directly to
 * its folder rather than through it. Each test writes raw iCalendar text, opens a store on that
 * folder, then compares what the store lists, or what is left on disk, with the expected result.
 * Saving, removing and committing return something that tests true on failure, so EXPECT_FALSE
 * means the call worked. A store keeps what it has read, so text written after that is seen only
 * after reset() or by a new store.
 */
#include "platform/calendar/FileCalendarStore.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/support/SeededRandom.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

// Calendar files that other programs wrote, damaged or changed behind the store's back.
namespace {

namespace fs = std::filesystem;

// Leaves VCALENDAR open so that events can be appended; kFooter closes it. The X-WR-CALNAME line
// is where the calendar's title is read from.
constexpr const char* kHeader =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nX-WR-CALNAME:Other\r\n";
constexpr const char* kFooter = "END:VCALENDAR\r\n";

// The body must be whole property lines, each with its own line end, because END:VEVENT is joined
// straight on to it. No DTSTART is added, so a body without one gives an event with no start.
std::string vevent(const std::string& uid, const std::string& body) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n" + body + "END:VEVENT\r\n";
}

class HostileCalendarFilesTest : public PinnedCalendarTest {
  protected:
    void SetUp() override {
        pin("Europe/Berlin", 2);
        fs::create_directories(folderPath());
    }
    std::string folderPath() const { return folder.path() + "/Calendars"; }
    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // a store can open it. An existing file of that name is replaced.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folderPath() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Reads the bytes from disk without going through a store, so a test sees what was really
    // written. A file that can't be opened gives an empty string.
    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A calendar the store does not offer has no value here, so value() breaks the test instead of
    // passing for an empty list.
    std::vector<CalendarEvent> eventsOf(const FileCalendarStore& store, const std::string& calendar) {
        return store.events(calendar, 0, 4102444800).value();
    }

    TemporaryFolder folder;
};

TEST_F(HostileCalendarFilesTest, ACommitNeverOverwritesAFileChangedOnDisk) {
    const std::string path = write(
        "other.ics", std::string(kHeader) +
                         vevent("a", "DTSTART:20240507T100000Z\r\nDTEND:20240507T110000Z\r\nSUMMARY:A\r\n") +
                         kFooter);
    FileCalendarStore store(folderPath());
    CalendarEvent event = eventsOf(store, "other").at(0);
    // Another program adds an event while the store holds the file.
    const std::string theirs =
        std::string(kHeader) +
        vevent("a", "DTSTART:20240507T100000Z\r\nDTEND:20240507T110000Z\r\nSUMMARY:A\r\n") +
        vevent("b", "DTSTART:20240508T100000Z\r\nDTEND:20240508T110000Z\r\nSUMMARY:Theirs\r\n") + kFooter;
    write("other.ics", theirs);

    event.title = "Ours";
    // The second argument true commits at once, so the refusal shows here; with false the change
    // waits for commit().
    EXPECT_TRUE(store.saveEvent(event, true));
    EXPECT_EQ(fileText(path), theirs);
    // After a reset the store sees their event and may change the file again.
    store.reset();
    auto events = eventsOf(store, "other");
    ASSERT_EQ(events.size(), 2u);
    // Only the first event is renamed, and both titles are looked for afterwards: the save must
    // keep the other program's event as well as write ours.
    events[0].title = "Ours";
    EXPECT_FALSE(store.saveEvent(events[0], true));
    EXPECT_NE(fileText(path).find("SUMMARY:Theirs"), std::string::npos);
    EXPECT_NE(fileText(path).find("SUMMARY:Ours"), std::string::npos);
    // The store's own commits do not count as changes by others.
    events[1].title = "Both";
    // This event was listed before the save above, so the save also shows that a handle outlives a
    // commit to a different event of the same file.
    EXPECT_FALSE(store.saveEvent(events[1], true));
}

// Another program replaces the file as editors and calendar programs do (a new file renamed over
// it), at a random moment of our commit. Its write is never lost: either our commit lands first and
// theirs replaces it, or ours is refused.
TEST_F(HostileCalendarFilesTest, AWriteRacingACommitIsNeverLost) {
    SeededRandom random("AWriteRacingACommitIsNeverLost");
    // Prints the seed with a failure, so that the delays drawn in that run are known.
    SCOPED_TRACE("seed " + std::to_string(random.seed()));
    std::string ours = kHeader;
    // The 500 events make reading and writing the file take longer, which leaves more room for the
    // other write to fall inside a commit.
    for (int i = 0; i < 500; ++i)
        ours += vevent("e" + std::to_string(i),
                       "DTSTART:20240507T100000Z\r\nDTEND:20240507T110000Z\r\nSUMMARY:Event\r\n");
    ours += kFooter;
    const std::string theirs =
        std::string(kHeader) + vevent("t", "DTSTART:20240507T100000Z\r\nSUMMARY:Theirs\r\n") + kFooter;
    const std::string path = folderPath() + "/race.ics";
    const auto replaceAsAnotherProgram = [&] {
        // The temporary file sits in the same folder, hence on the same file system, where
        // rename() swaps the file in one step: a reader sees the old or the new content, never a
        // mix.
        const std::string temporary = folderPath() + "/.race.other";
        std::ofstream(temporary, std::ios::binary) << theirs;
        ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
    };
    // A commit that wins the race, timed to spread the other program's write over the whole commit.
    const auto staged = [&] {
        // Each round ends with the other program's text in the file, so ours has to be put back
        // before a new store reads it.
        write("race.ics", ours);
        auto store = std::make_unique<FileCalendarStore>(folderPath());
        CalendarEvent event = store->events("race", 0, 4102444800).value().at(0);
        event.title = "Changed";
        // With false the change is only held in the store; the file is written by the commit()
        // that the caller times or races.
        EXPECT_FALSE(store->saveEvent(event, false));
        return store;
    };
    const auto began = std::chrono::steady_clock::now();
    // Also checks that a commit nobody disturbs succeeds. The measured time takes in the staging
    // as well as the commit.
    ASSERT_FALSE(staged()->commit());
    const auto span = std::chrono::steady_clock::now() - began;

    int refused = 0;
    for (int round = 0; round < 25; ++round) {
        auto store = staged();
        // Picks a delay in thousandths of the measured time: a draw of 250 with a span of 8 ms
        // waits 2 ms.
        const auto delay =
            std::chrono::duration_cast<std::chrono::microseconds>(span) * long(random.below(1000)) / 1000;
        std::thread other([&] {
            std::this_thread::sleep_for(delay);
            replaceAsAnotherProgram();
        });
        const bool committed = !store->commit();
        // Joining comes before the file is read, since the other write may still be due after
        // commit() returns. It also comes before the assertion, because leaving the scope with a
        // joinable thread would terminate the program.
        other.join();
        refused += committed ? 0 : 1;
        // The same text is right for both outcomes: a refused commit must leave it alone, and a
        // successful one must have come before it.
        ASSERT_EQ(fileText(path), theirs) << "round " << round << (committed ? ", committed" : ", refused");
    }
    // The count depends on timing, so it is printed and not asserted.
    std::cout << refused << " of 25 commits refused" << std::endl;
}

TEST_F(HostileCalendarFilesTest, SavingAnEventKeepsTheAlarmsOtherProgramsWrote) {
    const std::string path = write(
        "other.ics", std::string(kHeader) +
                         vevent("a", "DTSTART:20240507T100000Z\r\nDTEND:20240507T110000Z\r\nSUMMARY:A\r\n"
                                     "BEGIN:VALARM\r\nACTION:AUDIO\r\nATTACH:file:///bell.oga\r\n"
                                     "TRIGGER:-PT15M\r\nEND:VALARM\r\n"
                                     "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Call mum\r\n"
                                     "TRIGGER;VALUE=DATE-TIME:20240507T080000Z\r\nEND:VALARM\r\n") +
                         kFooter);
    FileCalendarStore store(folderPath());
    CalendarEvent event = eventsOf(store, "other").at(0);
    ASSERT_EQ(event.alarms.size(), 2u);
    event.title = "Renamed";
    ASSERT_FALSE(store.saveEvent(event, true));
    const std::string text = fileText(path);
    EXPECT_NE(text.find("ATTACH:file:///bell.oga"), std::string::npos) << text;
    EXPECT_NE(text.find("DESCRIPTION:Call mum"), std::string::npos) << text;
    // A new store reads the alarms back from disk, so the comparison does not rest on what the
    // saving store remembers.
    EXPECT_EQ(FileCalendarStore(folderPath()).events("other", 0, 4102444800).value().at(0).alarms,
              event.alarms);
}

TEST_F(HostileCalendarFilesTest, TextThatIsNoUtf8IsReadRepaired) {
    // The header is spelled out because the title itself needs a bad byte. None of these bytes is
    // valid UTF-8 where it stands: \xe8 and \xc3 open longer sequences, but no continuation byte
    // follows.
    write("latin1.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nX-WR-CALNAME:Caf\xe9\r\n" +
                            vevent("id\xff", "DTSTART:20240507T100000Z\r\nSUMMARY:Tr\xe8s\r\n"
                                             "DESCRIPTION:\xc3\r\n") +
                            kFooter);
    FileCalendarStore store(folderPath());
    EXPECT_EQ(store.calendars().at(0).title, "Caf\uFFFD");
    const CalendarEvent event = eventsOf(store, "latin1").at(0);
    // The repaired identifier no longer equals the bytes in the file, so the removal below works
    // only if the store can still find the original event.
    EXPECT_EQ(event.externalIdentifier, "id\uFFFD");
    // Just the bad byte is replaced; the "s" after it must not be swallowed as part of a sequence.
    EXPECT_EQ(event.title, "Tr\uFFFDs");
    EXPECT_EQ(event.notes, "\uFFFD");
    // The event is still reachable by its handle.
    EXPECT_FALSE(store.removeEvent(event, true));
    EXPECT_TRUE(eventsOf(store, "latin1").empty());
}

// libical's own reader took time growing with the square of a line's length (a 4 MiB line: seconds);
// lines are now handed to it piece by piece. Lengths around its 80-byte buffer, a long line, bare
// line ends and folded lines must all read as they did.
TEST_F(HostileCalendarFilesTest, LongLinesOfAnyLengthAndLineEndReadWhole) {
    const std::string longest(1 << 20, 'x');
    const struct {
        const char* name;
        // "DESCRIPTION:" takes 12 bytes and CRLF 2, so 66 characters make a line of exactly 80,
        // and 67 and 68 make 81 and 82. In the folded cases the line break and the one space or
        // tab after it are dropped, so "one", " two" and "\tthree" join to "onetwothree".
        std::string description; // as written, after "DESCRIPTION:"
        std::string lineEnd;
        std::string notes;
    } cases[] = {
        {"short", "ab", "\r\n", "ab"},
        {"filling the buffer", std::string(66, 'b'), "\r\n", std::string(66, 'b')},
        {"one past it", std::string(67, 'c'), "\r\n", std::string(67, 'c')},
        {"two past it", std::string(68, 'd'), "\r\n", std::string(68, 'd')},
        {"one unfolded MiB", longest, "\r\n", longest},
        {"bare line ends", longest, "\n", longest},
        {"folded", "one\r\n two\r\n\tthree", "\r\n", "onetwothree"},
        {"folded at the buffer's end", std::string(66, 'e') + "\r\n f", "\r\n", std::string(66, 'e') + "f"},
        {"folded one past it", std::string(67, 'g') + "\r\n h", "\r\n", std::string(67, 'g') + "h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "BEGIN:VCALENDAR" + c.lineEnd + "VERSION:2.0" + c.lineEnd + "BEGIN:VEVENT" +
                                 c.lineEnd + "UID:u" + c.lineEnd + "DTSTART:20240507T100000Z" + c.lineEnd +
                                 "DESCRIPTION:" + c.description + c.lineEnd + "SUMMARY:After" + c.lineEnd +
                                 "END:VEVENT" + c.lineEnd + "END:VCALENDAR" + c.lineEnd;
        write("lines.ics", text);
        FileCalendarStore store(folderPath());
        const auto events = eventsOf(store, "lines");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].notes, c.notes);
        // SUMMARY follows the long line, so a reader that lost its place or swallowed the next
        // line would fail here.
        EXPECT_EQ(events[0].title, "After");
    }
}

TEST_F(HostileCalendarFilesTest, DamagedEventsAndOddFilesAreReadWithoutHarm) {
    // Stops in the middle of a date, with no line end and neither END line.
    write("truncated.ics", std::string(kHeader) + "BEGIN:VEVENT\r\nUID:t\r\nDTSTART:2024050");
    write("dates.ics",
          std::string(kHeader) + vevent("nostart", "SUMMARY:No start\r\n") +
              vevent("backwards", "DTSTART:20240507T100000Z\r\nDTEND:20240507T090000Z\r\n") +
              vevent("year1", "DTSTART:00010101T000000\r\nDTEND:00010101T010000\r\n") +
              vevent("year9999", "DTSTART:99991231T230000Z\r\nDTEND:99991231T235959Z\r\n") +
              vevent("alarms", "DTSTART:20240507T100000Z\r\n"
                               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:banana\r\nEND:VALARM\r\n"
                               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P99999W\r\nEND:VALARM\r\n"
                               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\n") +
              kFooter);
    // The two events differ only in their start, which is how the check after the removal tells
    // which one is left.
    write("dup.ics", std::string(kHeader) + vevent("same", "DTSTART:20240507T100000Z\r\n") +
                         vevent("same", "DTSTART:20240508T100000Z\r\n") + kFooter);
    write("dup2.ics", std::string(kHeader) + vevent("same", "DTSTART:20240507T100000Z\r\n") + kFooter);
    fs::create_directory(folderPath() + "/folder.ics");
    // Opening a FIFO for reading normally blocks until someone writes, so a store that opened it
    // would hang the test. The link checks that the file type is judged by what a link points to.
    ASSERT_EQ(mkfifo((folderPath() + "/pipe.ics").c_str(), 0600), 0);
    fs::create_symlink(folderPath() + "/pipe.ics", folderPath() + "/link.ics");

    FileCalendarStore store(folderPath());
    std::vector<std::string> ids;
    // The listed events are dropped: the point is that listing each calendar returns at all.
    for (const auto& calendar : store.calendars())
        ids.push_back(calendar.identifier), eventsOf(store, calendar.identifier);
    // The truncated file, the FIFO, the folder and the link to the FIFO are no calendars.
    EXPECT_EQ(ids, (std::vector<std::string>{"dates", "dup", "dup2"}));
    // The wide range is needed for the extreme years: in Unix seconds year 1 lies near -6.2e10 and
    // the end of 9999 near 2.5e11. Five events were written and four are expected, as one without
    // a start has no time to be listed at.
    const auto all = store.events("dates", -1e12, 1e12).value();
    EXPECT_EQ(all.size(), 4u);
    // Two events of one UID remain two events, each reachable by its handle.
    auto same = eventsOf(store, "dup");
    ASSERT_EQ(same.size(), 2u);
    EXPECT_FALSE(store.removeEvent(same[0], true));
    auto left = eventsOf(store, "dup");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].startDate, same[1].startDate);
    // The same UID in another calendar is another event.
    EXPECT_EQ(eventsOf(store, "dup2").size(), 1u);
    EXPECT_FALSE(store.removeEvent(left[0], true));
    EXPECT_TRUE(eventsOf(store, "dup").empty());
    EXPECT_EQ(eventsOf(store, "dup2").size(), 1u);
}

} // namespace
