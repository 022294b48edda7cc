#pragma once

#include "platform/calendar/FileStamp.h"
#include "platform/calendar/ICalendarComponents.h"
#include "platform/calendar/ICalendarText.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One calendar file as FileCalendarStore holds it: libical's reading of it, for the events, and
// its own text, which is what is written back. An event's handle is "<calendar>/<n>/<UID>", n its
// place among the events of its UID, so that handles last while the file does not change.
struct ICalendarFile {
    std::string identifier;
    std::string path;
    ICalendarText::File text;
    ICalendarComponents::ComponentPtr calendar;
    // False too when libical and the text disagree on the events, which could then not be written
    // back without harm.
    bool writable = true;
    bool changed = false;
    // The file as read or last written here; none while it is not on disk.
    std::optional<FileStamp> stamp;
    // The events of each UID in file order, and the text of each event.
    std::map<std::string, std::vector<icalcomponent*>> eventsByUid;
    std::map<icalcomponent*, ICalendarText::Component*> eventTexts;

    // The file at `path` as it was at `stamp` (taken before reading, so that a write landing
    // meanwhile makes the next commit refuse); none, with the reason, when it is no calendar.
    static std::unique_ptr<ICalendarFile> read(const std::string& path, std::optional<FileStamp> stamp,
                                               std::string& why);
    // A calendar from text of our own, not on disk yet.
    static std::unique_ptr<ICalendarFile> fromText(const std::string& text, std::string& why);

    static std::string uidOf(icalcomponent* event);
    std::string handle(const std::string& uid, std::size_t place) const;
    // The group and place a handle names; null when it names none.
    std::vector<icalcomponent*>* find(const std::string& eventHandle, std::size_t& place);
    // Adds a new event, written from libical.
    void addEvent(icalcomponent* event);
    // Removes the event, with every other part of it: the events of its UID, when one of them is a
    // moved instance (RECURRENCE-ID). Events that merely share a UID are removed one by one.
    void removeEvent(icalcomponent* event);
};
