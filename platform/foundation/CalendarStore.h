#pragma once

#include "platform/foundation/ZKError.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The user's calendars as the calendar mirror sees them: sources, calendars, and the events of a
// calendar with their alarms. Changes are staged until committed; `reset` drops what is staged.
// The desktop stores calendars as iCalendar files (FileCalendarStore); tests use a fake.
// A store is used from one thread at a time (the mirror keeps it on its file-work queue); the access
// reply may come on any thread.

// One reminder of an event: either at an offset from the event's start (negative = before) or at
// a fixed moment.
struct CalendarAlarm {
    double relativeOffset = 0;
    std::optional<double> absoluteDate;
    // Added by the store as the calendar's default rather than by anyone for this event.
    bool isDefault = false;

    bool operator==(const CalendarAlarm&) const = default;
};

struct CalendarEvent {
    // The store's handle for this event; empty for an event never saved.
    std::string identifier;
    // The same on every device that shares the calendar; assigned when a new event is saved.
    std::string externalIdentifier;
    std::string calendarIdentifier;
    // Seconds since 1970; an all-day event starts at local midnight of its first day.
    std::optional<double> startDate;
    std::optional<double> endDate;
    std::string title;
    std::optional<std::string> notes;
    bool allDay = false;
    std::vector<CalendarAlarm> alarms;

    bool operator==(const CalendarEvent&) const = default;
};

// Where calendars are kept; the numbers are the stored source types.
enum class CalendarSourceType {
    Local = 0,
    Exchange = 1,
    CalDAV = 2,
    MobileMe = 3,
    Subscribed = 4,
    Birthdays = 5
};

struct CalendarSource {
    std::string identifier;
    CalendarSourceType type = CalendarSourceType::Local;
    std::string title;

    bool operator==(const CalendarSource&) const = default;
};

struct CalendarInfo {
    // Empty for a calendar never saved; the store assigns one.
    std::string identifier;
    std::string title;
    bool allowsContentModifications = true;
    std::string sourceIdentifier;

    bool operator==(const CalendarInfo&) const = default;
};

class CalendarStore {
  public:
    virtual ~CalendarStore() = default;

    // Asks for access to the events. The reply may come on any thread.
    using AccessReply = std::function<void(bool granted)>;
    virtual void requestAccess(AccessReply reply) = 0;
    // Reads in what changed outside this process since the last look.
    virtual void refreshSourcesIfNecessary() = 0;

    virtual std::vector<CalendarSource> sources() const = 0;
    // The calendars that hold events, in a stable order.
    virtual std::vector<CalendarInfo> calendars() const = 0;
    // The events of the calendar that overlap [start, end), in stored order; none for a calendar
    // the store does not have.
    virtual std::optional<std::vector<CalendarEvent>> events(const std::string& calendarIdentifier,
                                                             double start, double end) const = 0;

    // Creates the calendar (an empty identifier is filled in) in its source, or renames it.
    virtual std::optional<ZKError> saveCalendar(CalendarInfo& calendar, bool commit) = 0;
    // Adds the event (its identifiers are filled in) or replaces the stored one of that identifier.
    // Refused for a calendar that does not allow content modifications.
    virtual std::optional<ZKError> saveEvent(CalendarEvent& event, bool commit) = 0;
    virtual std::optional<ZKError> removeEvent(const CalendarEvent& event, bool commit) = 0;
    // Makes every staged change last; on an error nothing staged is lost until `reset`. A calendar
    // that another program changed since it was read is refused with code ESTALE: after a reset
    // the change may be made again.
    virtual std::optional<ZKError> commit() = 0;
    // Drops the staged changes and reads the stored state again.
    virtual void reset() = 0;

    // The address that shows the user where access to the calendars is granted.
    virtual std::string accessSettingsUrl() const = 0;
};
