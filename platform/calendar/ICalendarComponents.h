#pragma once

#include "platform/calendar/ICalendarText.h"
#include "platform/foundation/CalendarStore.h"

#include <libical/ical.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>

// The iCalendar side of FileCalendarStore, on libical (which escapes, folds and unfolds the text).
namespace ICalendarComponents {

struct Free {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, Free>;

// The text of a new calendar of that title, with no events.
std::string newCalendarText(const std::string& title);
// The calendar in the text; none unless it is one VCALENDAR.
ComponentPtr parseCalendar(const std::string& text);
std::string text(icalcomponent* component);
// X-WR-CALNAME as it was set; empty when missing.
std::string title(const ICalendarText::Component& calendar);
void setTitle(ICalendarText::Component& calendar, const std::string& title);

// The event's fields as the port sees them (identifiers aside): times in UTC or in their zone, a
// floating time or a date as local time, an alarm's trigger from the start. An end given as a length
// that reaches days past endLimit ends at endLimit: libical's cost grows with the length.
CalendarEvent eventFromComponent(icalcomponent* event,
                                 double endLimit = std::numeric_limits<double>::infinity());
// Writes what differs of title, notes, times, the all-day flag and the alarms into the VEVENT and
// into its text, when it has one; the rest of it (what other programs store there, a time zone that
// did not move) stays as it is. Changed times are written in UTC.
void writeEvent(const CalendarEvent& event, icalcomponent* component, ICalendarText::Component* text);

} // namespace ICalendarComponents
