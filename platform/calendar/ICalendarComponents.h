#pragma once

#include "platform/foundation/CalendarStore.h"

#include <libical/ical.h>
#include <memory>
#include <optional>
#include <string>

// The iCalendar side of FileCalendarStore, on libical (which escapes, folds and unfolds the text).
namespace ICalendarComponents {

struct Free {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, Free>;

// A calendar of that title, with no events.
ComponentPtr newCalendar(const std::string& title);
// The calendar in the text; none unless it is one VCALENDAR.
ComponentPtr parseCalendar(const std::string& text);
std::string text(icalcomponent* calendar);
// X-WR-CALNAME; empty when missing.
std::string title(icalcomponent* calendar);
void setTitle(icalcomponent* calendar, const std::string& title);

// The event's fields as the port sees them (identifiers aside): times in UTC or in their zone, a
// floating time or a date as local time, an alarm's trigger from the start.
CalendarEvent eventFromComponent(icalcomponent* event);
// Writes title, notes, times, the all-day flag and the alarms into the VEVENT; the rest of it
// (what other programs store there) stays. Timed events are written in UTC.
void writeEvent(const CalendarEvent& event, icalcomponent* component);

} // namespace ICalendarComponents
