/*
 * Serves calendars out of a folder by keeping one parsed file object for each calendar in `files_`
 * and answering queries from those objects, not from disk. `load` fills the list and carries over
 * objects whose file stamp is unchanged; the save and remove calls edit an object in memory and
 * set its `changed` flag. `commit` writes the flagged objects and takes a new stamp for each,
 * which the next `load` and `commit` compare with the disk. Pointers handed out by `file` belong
 * to `files_`, so they must not be kept across a `load`.
 */
#include "platform/calendar/FileCalendarStore.h"

#include "platform/calendar/ICalendarFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr const char* kDomain = "FileCalendarStore";
constexpr const char* kExtension = ".ics";
constexpr const char* kSourceIdentifier = "local";

ZKError error(long code, const std::string& message) {
    return ZKError{kDomain, code, message};
}

// Whether we may replace the file: a write bit set, and the system lets us (root ignores modes,
// so the bits are checked too).
bool mayWrite(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}

// A calendar's id from its file's name: the selection string joins ids with "|||" and "&&&", and
// the model stores text, so every byte but letters, digits, "-", "_" and "." is written as "%XX".
std::string identifierOf(const std::string& name) {
    // Bytes are taken as unsigned so that the two hex digits index 0 to 15 even above 0x7F: 0xC3
    // gives "%C3". "%" is itself escaped, so different names can't give the same identifier: "My
    // Cal" becomes "My%20Cal", while a file named "My%20Cal" becomes "My%2520Cal".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string identifier;
    for (unsigned char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')
            identifier += char(c);
        else
            identifier.append({'%', kHex[c >> 4], kHex[c & 15]});
    }
    return identifier;
}
} // namespace

FileCalendarStore::FileCalendarStore(std::string folder) : folder_(std::move(folder)) {
    load();
}

FileCalendarStore::~FileCalendarStore() = default;

std::string FileCalendarStore::defaultFolder() {
    return Paths::documents() + "/Calendars";
}

void FileCalendarStore::load() {
    // With an error code the iterator over a missing folder is empty instead of throwing, so a
    // store whose folder doesn't exist yet starts with no calendars.
    std::error_code failure;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder_, failure))
        if (entry.path().extension() == kExtension && entry.is_regular_file(failure))
            paths.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of the calendars the same from one
    // load to the next.
    std::sort(paths.begin(), paths.end());
    std::vector<std::unique_ptr<ICalendarFile>> files;
    for (const auto& path : paths) {
        // Taken first: a write that lands while we read makes the next commit refuse the file.
        const std::optional<FileStamp> stamp = FileStamp::of(path.string());
        // A file is read again only once it changed, and what it holds staged is dropped.
        auto same = std::find_if(files_.begin(), files_.end(), [&](const auto& file) {
            // The null test is needed because files already carried over in this loop leave empty
            // pointers behind in `files_`.
            return file && file->path == path.string() && file->stamp == stamp && !file->changed;
        });
        if (same != files_.end()) {
            files.push_back(std::move(*same));
            continue;
        }
        auto refused = refused_.find(path.string());
        // A refused file is tried again as soon as its stamp differs from the one it was refused
        // with.
        if (refused != refused_.end() && refused->second == stamp) continue;
        std::string why;
        auto file = ICalendarFile::read(path.string(), stamp, why);
        if (!file) {
            refused_[path.string()] = stamp;
            ZKLog::log("WARNING::Not a calendar, left alone: %s: %s", path.c_str(), why.c_str());
            continue;
        }
        refused_.erase(path.string());
        file->identifier = identifierOf(path.stem().string());
        // This can only narrow what reading decided: a file marked read-only there stays so
        // whatever its mode bits say.
        file->writable = file->writable && mayWrite(file->path);
        files.push_back(std::move(file));
    }
    // Whatever was not carried over is destroyed here: files gone from disk, older readings of
    // changed files, and new calendars that were never committed.
    files_ = std::move(files);
}

ICalendarFile* FileCalendarStore::file(const std::string& calendarIdentifier) const {
    for (const auto& file : files_)
        if (file->identifier == calendarIdentifier) return file.get();
    return nullptr;
}

std::optional<ZKError> FileCalendarStore::writableFile(const std::string& calendarIdentifier,
                                                       ICalendarFile*& found) const {
    // `found` is set even when the answer is an error: null for an unknown calendar, but the file
    // itself for a read-only one. Callers must look at the returned error first.
    found = file(calendarIdentifier);
    if (!found) return error(ENOENT, "No calendar " + calendarIdentifier);
    if (!found->writable) return error(EACCES, "The calendar doesn't allow content modifications");
    return std::nullopt;
}

void FileCalendarStore::requestAccess(AccessReply reply) {
    reply(true);
}

void FileCalendarStore::refreshSourcesIfNecessary() {
    // One changed file holds back the reload of all of them, since `load` would drop its staged
    // edits.
    if (std::none_of(files_.begin(), files_.end(), [](const auto& file) { return file->changed; })) load();
}

std::vector<CalendarSource> FileCalendarStore::sources() const {
    return {{kSourceIdentifier, CalendarSourceType::Local, "On this computer"}};
}

std::vector<CalendarInfo> FileCalendarStore::calendars() const {
    std::vector<CalendarInfo> calendars;
    for (const auto& file : files_)
        calendars.push_back({file->identifier, ICalendarComponents::title(*file->text.calendar),
                             file->writable, kSourceIdentifier});
    return calendars;
}

std::optional<std::vector<CalendarEvent>> FileCalendarStore::events(const std::string& calendarIdentifier,
                                                                    double start, double end) const {
    const ICalendarFile* found = file(calendarIdentifier);
    // No value means an unknown calendar; a known one without events in the range gives an empty
    // list.
    if (!found) return std::nullopt;
    std::vector<CalendarEvent> events;
    std::map<std::string, std::size_t> seen;
    for (icalcomponent* component =
             icalcomponent_get_first_component(found->calendar.get(), ICAL_VEVENT_COMPONENT);
         component;
         component = icalcomponent_get_next_component(found->calendar.get(), ICAL_VEVENT_COMPONENT)) {
        const std::string uid = ICalendarFile::uidOf(component);
        // Components sharing a UID are told apart by their place among them. The count goes up
        // before the range test, so places don't depend on the range asked for: if the first of
        // two is outside it, the second still gets place 1.
        const std::size_t place = seen[uid]++;
        CalendarEvent event = ICalendarComponents::eventFromComponent(component, end);
        // The range is open at both ends for touching events. For 100 to 200, an event from 50 to
        // 100 or one starting at 200 is left out, and one from 50 to 101 is kept. A missing end
        // counts as the start.
        if (!event.startDate || !(*event.startDate < end && event.endDate.value_or(*event.startDate) > start))
            continue;
        event.identifier = found->handle(uid, place);
        event.calendarIdentifier = calendarIdentifier;
        events.push_back(std::move(event));
    }
    return events;
}

std::optional<ZKError> FileCalendarStore::saveCalendar(CalendarInfo& calendar, bool commit) {
    if (calendar.sourceIdentifier != kSourceIdentifier) return error(EINVAL, "No such source");
    // An empty identifier asks for a new calendar. Its file exists only in memory until a commit,
    // and the identifier is written back so that the caller's next save finds it.
    if (calendar.identifier.empty()) {
        std::string why;
        auto file = ICalendarFile::fromText(ICalendarComponents::newCalendarText(calendar.title), why);
        if (!file) return error(EINVAL, "Not a calendar title: " + why);
        file->identifier = generateUuid();
        file->path = folder_ + "/" + file->identifier + kExtension;
        file->changed = true;
        calendar.identifier = file->identifier;
        calendar.allowsContentModifications = true;
        files_.push_back(std::move(file));
    } else {
        ICalendarFile* found = nullptr;
        if (auto refused = writableFile(calendar.identifier, found)) return refused;
        ICalendarComponents::setTitle(*found->text.calendar, calendar.title);
        found->changed = true;
    }
    // Committing here writes every file with staged changes, not just this calendar's.
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FileCalendarStore::saveEvent(CalendarEvent& event, bool commit) {
    ICalendarFile* found = nullptr;
    if (auto refused = writableFile(event.calendarIdentifier, found)) return refused;
    if (!event.identifier.empty()) {
        std::size_t place = 0;
        auto* group = found->find(event.identifier, place);
        if (!group) return error(ENOENT, "No event " + event.identifier);
        icalcomponent* component = (*group)[place];
        ICalendarComponents::writeEvent(event, component, found->eventTexts.at(component));
    } else {
        icalcomponent* component = icalcomponent_new_vevent();
        // A UID the caller brings is kept, so the new event may join others that already have it.
        if (event.externalIdentifier.empty()) event.externalIdentifier = generateUuid();
        icalcomponent_set_uid(component, event.externalIdentifier.c_str());
        icalcomponent_set_dtstamp(component,
                                  icaltime_current_time_with_zone(icaltimezone_get_utc_timezone()));
        ICalendarComponents::writeEvent(event, component, nullptr);
        found->addEvent(component);
        // The event has to be added before its handle is made: its place is the last in its UID's
        // group, so a UID that already had one event gives 2 - 1 = 1.
        event.identifier =
            found->handle(event.externalIdentifier, found->eventsByUid[event.externalIdentifier].size() - 1);
    }
    found->changed = true;
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FileCalendarStore::removeEvent(const CalendarEvent& event, bool commit) {
    ICalendarFile* found = nullptr;
    if (auto refused = writableFile(event.calendarIdentifier, found)) return refused;
    std::size_t place = 0;
    auto* group = found->find(event.identifier, place);
    if (!group) return error(ENOENT, "No event " + event.identifier);
    found->removeEvent((*group)[place]);
    found->changed = true;
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FileCalendarStore::commit() {
    // Files are written one by one and the first failure ends the loop. Those before it stay
    // written with their flag cleared; the failed one and those after it stay flagged, so a later
    // commit tries them again.
    for (const auto& file : files_) {
        if (!file->changed) continue;
        // Another program's changes are not written over; a reset reads them in. Looked at first to
        // spare the work, and again as the new file takes the old one's place.
        const std::optional<FileStamp> read = file->stamp;
        const auto stale = [&] { return error(ESTALE, "The calendar file changed on disk: " + file->path); };
        if (FileStamp::of(file->path) != read) return stale();
        std::error_code ignored;
        fs::create_directories(folder_, ignored);
        struct stat written {};
        const auto unchanged = [&read](const struct stat* replaced) {
            return FileStamp::of(replaced) == read;
        };
        if (auto failure = AtomicFile::write(file->path, file->text.text(), unchanged, &written))
            return failure->code == ESTALE ? stale() : *failure;
        // The stamp comes from the status the write handed back, not from a new look at the path,
        // which could already show another program's later write and hide it from the next check.
        file->stamp = FileStamp::of(&written);
        file->changed = false;
    }
    return std::nullopt;
}

void FileCalendarStore::reset() {
    // `load` never carries over a file flagged as changed, which is what discards the staged
    // edits.
    load();
}

std::string FileCalendarStore::accessSettingsUrl() const {
    return "file://" + folder_;
}
