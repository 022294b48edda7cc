/*
 * Holds a calendar file as two parallel trees, libical's components and the file's own text,
 * paired event by event. Loading passes the bounded bytes through the text check, then libical,
 * then the pairing, and a refusal at one of these steps returns null with its reason in `why`.
 * Handles are resolved through the map from UID to events, while a second map leads from an event
 * to its text. Adding or removing an event therefore has to change both trees and both maps
 * together.
 */
#include "platform/calendar/ICalendarFile.h"

#include <algorithm>
#include <fstream>

namespace {

// The file's bytes up to the limit; none when it could not be read or holds more.
std::optional<std::string> boundedBytes(const std::string& path, std::size_t limit, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[1 << 16];
    // The last, short chunk makes read() fail although it delivered bytes, so gcount() is asked
    // too or the file's tail would be lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        if (bytes.size() + std::size_t(in.gcount()) > limit) {
            why = "larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        bytes.append(chunk, std::size_t(in.gcount()));
    }
    // A file that never opened has failed without reaching its end, so it lands here; an empty
    // file does reach its end and gives an empty string.
    if (in.bad() || !in.eof()) {
        why = "unreadable";
        return std::nullopt;
    }
    return bytes;
}

std::vector<icalcomponent*> childrenOf(icalcomponent* component, icalcomponent_kind kind) {
    std::vector<icalcomponent*> found;
    for (icalcomponent* child = icalcomponent_get_first_component(component, kind); child;
         child = icalcomponent_get_next_component(component, kind))
        found.push_back(child);
    return found;
}

} // namespace

std::unique_ptr<ICalendarFile> ICalendarFile::read(const std::string& path, std::optional<FileStamp> stamp,
                                                   std::string& why) {
    const ICalendarText::Limits limits;
    // A file that says it is too large is never read at all.
    if (stamp && std::size_t(stamp->size) > limits.bytes) {
        why = "larger than " + std::to_string(limits.bytes) + " bytes";
        return nullptr;
    }
    // The limit is enforced again while reading, because the stamp may be missing or the file may
    // have grown since it was taken.
    const auto bytes = boundedBytes(path, limits.bytes, why);
    if (!bytes) return nullptr;
    auto file = fromText(*bytes, why);
    if (!file) return nullptr;
    file->path = path;
    file->stamp = stamp;
    return file;
}

std::unique_ptr<ICalendarFile> ICalendarFile::fromText(const std::string& text, std::string& why) {
    // The text is checked first: libical never sees what would make it work or allocate without end.
    ICalendarText::Parsed parsed = ICalendarText::parse(text);
    if (!parsed.file) {
        why = parsed.refusal;
        return nullptr;
    }
    auto file = std::make_unique<ICalendarFile>();
    file->calendar = ICalendarComponents::parseCalendar(text);
    if (!file->calendar) {
        why = "no calendar";
        return nullptr;
    }
    file->text = std::move(*parsed.file);
    const auto events = childrenOf(file->calendar.get(), ICAL_VEVENT_COMPONENT);
    const auto texts = file->text.calendar->children("VEVENT");
    // Events are paired purely by position, so the counts must agree here and for the alarms
    // within each event. The first mismatch ends the loop, and the half-filled map is then
    // dropped.
    file->writable = events.size() == texts.size();
    for (std::size_t i = 0; file->writable && i < events.size(); ++i) {
        file->writable =
            childrenOf(events[i], ICAL_VALARM_COMPONENT).size() == texts[i]->children("VALARM").size();
        file->eventTexts[events[i]] = texts[i];
    }
    if (!file->writable) file->eventTexts.clear();
    for (icalcomponent* event : events)
        file->eventsByUid[uidOf(event)].push_back(event);
    return file;
}

std::string ICalendarFile::uidOf(icalcomponent* event) {
    const char* uid = icalcomponent_get_uid(event);
    return uid ? uid : "";
}

std::string ICalendarFile::handle(const std::string& uid, std::size_t place) const {
    return identifier + "/" + std::to_string(place) + "/" + uid;
}

// With the identifier "home", "home/0/a/b" gives place 0 and the UID "a/b": only the first slash
// after the prefix separates, so a UID may hold slashes itself. `place` can be overwritten even
// when the result is null.
std::vector<icalcomponent*>* ICalendarFile::find(const std::string& eventHandle, std::size_t& place) {
    const std::string prefix = identifier + "/";
    if (eventHandle.compare(0, prefix.size(), prefix) != 0) return nullptr;
    const std::size_t slash = eventHandle.find('/', prefix.size());
    if (slash == std::string::npos) return nullptr;
    const std::string number = eventHandle.substr(prefix.size(), slash - prefix.size());
    // Digits only, and nine at most, so that stoul below can neither throw nor overflow.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return nullptr;
    place = std::stoul(number);
    auto group = eventsByUid.find(eventHandle.substr(slash + 1));
    return group != eventsByUid.end() && place < group->second.size() ? &group->second : nullptr;
}

void ICalendarFile::addEvent(icalcomponent* event) {
    icalcomponent_add_component(calendar.get(), event);
    auto eventText = ICalendarText::parseComponent(ICalendarComponents::text(event));
    // Taken before the move below, which hands over ownership but leaves the component at the same
    // address.
    eventTexts[event] = eventText.get();
    text.calendar->add(std::move(eventText));
    eventsByUid[uidOf(event)].push_back(event);
}

void ICalendarFile::removeEvent(icalcomponent* event) {
    const std::string uid = uidOf(event);
    auto& group = eventsByUid[uid];
    const bool recurring = std::any_of(group.begin(), group.end(), [](icalcomponent* part) {
        return icalcomponent_get_first_property(part, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    });
    // A copy, since the loop erases from the group while it walks these parts.
    std::vector<icalcomponent*> parts = recurring ? group : std::vector<icalcomponent*>{event};
    for (icalcomponent* part : parts) {
        std::erase(group, part);
        const ICalendarText::Component* partText = eventTexts[part];
        eventTexts.erase(part);
        std::erase_if(text.calendar->entries,
                      [&](const auto& entry) { return entry.component.get() == partText; });
        icalcomponent_remove_component(calendar.get(), part);
        icalcomponent_free(part);
    }
    if (group.empty()) eventsByUid.erase(uid);
}
