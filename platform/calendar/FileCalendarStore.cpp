#include "platform/calendar/FileCalendarStore.h"

#include "platform/calendar/ICalendarComponents.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ICalendarComponents::ComponentPtr;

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

// What another program's write of a file changes.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t seconds;
    long nanoseconds;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const struct stat* status) {
    if (!status) return std::nullopt;
    return FileStamp{status->st_dev, status->st_ino, status->st_size, status->st_mtim.tv_sec,
                     status->st_mtim.tv_nsec};
}

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat status {};
    return stampOf(stat(path.c_str(), &status) == 0 ? &status : nullptr);
}
} // namespace

struct ICalendarFile {
    std::string identifier;
    std::string path;
    ComponentPtr calendar;
    bool writable = true;
    bool changed = false;
    // The file as read or last written here; none while it is not on disk.
    std::optional<FileStamp> stamp;
    // The events of each UID in file order. An event's handle is "<calendar>/<n>/<UID>", n its
    // place among the events of its UID, so that handles last while the file does not change.
    std::map<std::string, std::vector<icalcomponent*>> eventsByUid;

    static std::string uidOf(icalcomponent* event) {
        const char* uid = icalcomponent_get_uid(event);
        return uid ? uid : "";
    }
    std::string handle(const std::string& uid, std::size_t place) const {
        return identifier + "/" + std::to_string(place) + "/" + uid;
    }
    void indexEvents() {
        eventsByUid.clear();
        for (icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
            eventsByUid[uidOf(event)].push_back(event);
    }
    // The group and place a handle names; null when it names none.
    std::vector<icalcomponent*>* find(const std::string& eventHandle, std::size_t& place) {
        const std::string prefix = identifier + "/";
        if (eventHandle.compare(0, prefix.size(), prefix) != 0) return nullptr;
        const std::size_t slash = eventHandle.find('/', prefix.size());
        if (slash == std::string::npos) return nullptr;
        const std::string number = eventHandle.substr(prefix.size(), slash - prefix.size());
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
            number.size() > 9)
            return nullptr;
        place = std::stoul(number);
        auto group = eventsByUid.find(eventHandle.substr(slash + 1));
        return group != eventsByUid.end() && place < group->second.size() ? &group->second : nullptr;
    }
};
FileCalendarStore::FileCalendarStore(std::string folder) : folder_(std::move(folder)) {
    load();
}

FileCalendarStore::~FileCalendarStore() = default;

std::string FileCalendarStore::defaultFolder() {
    return Paths::documents() + "/Calendars";
}

void FileCalendarStore::load() {
    files_.clear();
    std::error_code failure;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder_, failure))
        if (entry.path().extension() == kExtension && entry.is_regular_file(failure))
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        // Taken first: a write that lands while we read makes the next commit refuse the file.
        const std::optional<FileStamp> stamp = stampOf(path.string());
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ComponentPtr calendar = ICalendarComponents::parseCalendar(bytes.str());
        if (!in || !calendar) {
            ZKLog::log("WARNING::Not a calendar, left alone: %s", path.c_str());
            continue;
        }
        auto file = std::make_unique<ICalendarFile>();
        file->identifier = path.stem().string();
        file->path = path.string();
        file->calendar = std::move(calendar);
        file->writable = mayWrite(file->path);
        file->stamp = stamp;
        file->indexEvents();
        files_.push_back(std::move(file));
    }
}

ICalendarFile* FileCalendarStore::file(const std::string& calendarIdentifier) const {
    for (const auto& file : files_)
        if (file->identifier == calendarIdentifier) return file.get();
    return nullptr;
}

std::optional<ZKError> FileCalendarStore::writableFile(const std::string& calendarIdentifier,
                                                       ICalendarFile*& found) const {
    found = file(calendarIdentifier);
    if (!found) return error(ENOENT, "No calendar " + calendarIdentifier);
    if (!found->writable) return error(EACCES, "The calendar doesn't allow content modifications");
    return std::nullopt;
}

void FileCalendarStore::requestAccess(AccessReply reply) {
    reply(true);
}

void FileCalendarStore::refreshSourcesIfNecessary() {
    if (std::none_of(files_.begin(), files_.end(), [](const auto& file) { return file->changed; })) load();
}

std::vector<CalendarSource> FileCalendarStore::sources() const {
    return {{kSourceIdentifier, CalendarSourceType::Local, "On this computer"}};
}

std::vector<CalendarInfo> FileCalendarStore::calendars() const {
    std::vector<CalendarInfo> calendars;
    for (const auto& file : files_)
        calendars.push_back({file->identifier, ICalendarComponents::title(file->calendar.get()),
                             file->writable, kSourceIdentifier});
    return calendars;
}

std::optional<std::vector<CalendarEvent>> FileCalendarStore::events(const std::string& calendarIdentifier,
                                                                    double start, double end) const {
    const ICalendarFile* found = file(calendarIdentifier);
    if (!found) return std::nullopt;
    std::vector<CalendarEvent> events;
    std::map<std::string, std::size_t> seen;
    for (icalcomponent* component =
             icalcomponent_get_first_component(found->calendar.get(), ICAL_VEVENT_COMPONENT);
         component;
         component = icalcomponent_get_next_component(found->calendar.get(), ICAL_VEVENT_COMPONENT)) {
        const std::string uid = ICalendarFile::uidOf(component);
        const std::size_t place = seen[uid]++;
        CalendarEvent event = ICalendarComponents::eventFromComponent(component);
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
    if (calendar.identifier.empty()) {
        auto file = std::make_unique<ICalendarFile>();
        file->identifier = generateUuid();
        file->path = folder_ + "/" + file->identifier + kExtension;
        file->calendar = ICalendarComponents::newCalendar(calendar.title);
        file->changed = true;
        calendar.identifier = file->identifier;
        calendar.allowsContentModifications = true;
        files_.push_back(std::move(file));
    } else {
        ICalendarFile* found = nullptr;
        if (auto refused = writableFile(calendar.identifier, found)) return refused;
        ICalendarComponents::setTitle(found->calendar.get(), calendar.title);
        found->changed = true;
    }
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FileCalendarStore::saveEvent(CalendarEvent& event, bool commit) {
    ICalendarFile* found = nullptr;
    if (auto refused = writableFile(event.calendarIdentifier, found)) return refused;
    icalcomponent* component = nullptr;
    if (!event.identifier.empty()) {
        std::size_t place = 0;
        auto* group = found->find(event.identifier, place);
        if (!group) return error(ENOENT, "No event " + event.identifier);
        component = (*group)[place];
    } else {
        component = icalcomponent_new_vevent();
        if (event.externalIdentifier.empty()) event.externalIdentifier = generateUuid();
        icalcomponent_set_uid(component, event.externalIdentifier.c_str());
        icalcomponent_set_dtstamp(component,
                                  icaltime_current_time_with_zone(icaltimezone_get_utc_timezone()));
        icalcomponent_add_component(found->calendar.get(), component);
        auto& group = found->eventsByUid[event.externalIdentifier];
        group.push_back(component);
        event.identifier = found->handle(event.externalIdentifier, group.size() - 1);
    }
    ICalendarComponents::writeEvent(event, component);
    found->changed = true;
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FileCalendarStore::removeEvent(const CalendarEvent& event, bool commit) {
    ICalendarFile* found = nullptr;
    if (auto refused = writableFile(event.calendarIdentifier, found)) return refused;
    std::size_t place = 0;
    auto* group = found->find(event.identifier, place);
    if (!group) return error(ENOENT, "No event " + event.identifier);
    icalcomponent* component = (*group)[place];
    group->erase(group->begin() + std::ptrdiff_t(place));
    icalcomponent_remove_component(found->calendar.get(), component);
    icalcomponent_free(component);
    found->changed = true;
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FileCalendarStore::commit() {
    for (const auto& file : files_) {
        if (!file->changed) continue;
        // Another program's changes are not written over; a reset reads them in. Looked at first to
        // spare the work, and again as the new file takes the old one's place.
        const std::optional<FileStamp> read = file->stamp;
        const auto stale = [&] { return error(ESTALE, "The calendar file changed on disk: " + file->path); };
        if (stampOf(file->path) != read) return stale();
        std::error_code ignored;
        fs::create_directories(folder_, ignored);
        struct stat written {};
        const auto unchanged = [&read](const struct stat* replaced) { return stampOf(replaced) == read; };
        if (auto failure = AtomicFile::write(file->path, ICalendarComponents::text(file->calendar.get()),
                                             unchanged, &written))
            return failure->code == ESTALE ? stale() : *failure;
        file->stamp = stampOf(&written);
        file->changed = false;
    }
    return std::nullopt;
}

void FileCalendarStore::reset() {
    load();
}

std::string FileCalendarStore::accessSettingsUrl() const {
    return "file://" + folder_;
}
