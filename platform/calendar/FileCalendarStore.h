#pragma once

#include "platform/calendar/FileStamp.h"
#include "platform/foundation/CalendarStore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The user's calendars as iCalendar files in one folder of ours: one "<id>.ics" per calendar,
// named by an id generated here (never by its title, which lives in the file as X-WR-CALNAME). A
// file another program put there is the calendar of its name, with every byte but letters,
// digits, "-", "_" and "." written as "%XX". An event's external identifier is its UID.
//
// Changes stay in memory until committed; a commit replaces each changed file atomically, unless
// another program changed it since it was read (ESTALE), and a reset drops what is staged and
// reads the files that changed. A file is read once for each change of it. Writing a file back
// changes only the lines of what was changed here: other programs' components, properties and
// time zones stay byte for byte. A calendar file that is a link of the user's own is written
// through to the file it links to (AtomicFile). A file we may not write is a calendar that refuses changes; a
// file that is no calendar (or larger than 128 MiB, nested too deeply, or with time-zone rules that would
// repeat without end) is left alone, not offered and logged once. There is one source, on this computer. What
// iCalendar text cannot hold comes back changed: empty notes as none, times to the whole second.
struct ICalendarFile;

class FileCalendarStore : public CalendarStore {
  public:
    // The folder need not exist yet.
    explicit FileCalendarStore(std::string folder);
    ~FileCalendarStore() override;
    // "Calendars" in the Documents folder.
    static std::string defaultFolder();

    // Granted at once: the files are the user's own.
    void requestAccess(AccessReply reply) override;
    // Reads the files again when nothing is staged.
    void refreshSourcesIfNecessary() override;
    std::vector<CalendarSource> sources() const override;
    std::vector<CalendarInfo> calendars() const override;
    std::optional<std::vector<CalendarEvent>> events(const std::string& calendarIdentifier, double start,
                                                     double end) const override;
    std::optional<ZKError> saveCalendar(CalendarInfo& calendar, bool commit) override;
    std::optional<ZKError> saveEvent(CalendarEvent& event, bool commit) override;
    std::optional<ZKError> removeEvent(const CalendarEvent& event, bool commit) override;
    std::optional<ZKError> commit() override;
    void reset() override;
    // The folder of the calendar files.
    std::string accessSettingsUrl() const override;

  private:
    void load();
    ICalendarFile* file(const std::string& calendarIdentifier) const;
    // The file of a calendar whose events may change; an error for another.
    std::optional<ZKError> writableFile(const std::string& calendarIdentifier, ICalendarFile*& found) const;

    std::string folder_;
    std::vector<std::unique_ptr<ICalendarFile>> files_;
    // The files that are no calendar, as they were when refused: looked at (and logged) once.
    std::map<std::string, std::optional<FileStamp>> refused_;
};
