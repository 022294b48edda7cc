#include "platform/calendar/ICalendarComponents.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/ZKFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace ICalendarComponents {

namespace {
constexpr const char* kTitleProperty = "X-WR-CALNAME";
constexpr double kOneDay = 86400;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// libical holds an alarm's offset in an int.
constexpr double kLongestLead = std::numeric_limits<int>::max();

std::optional<double> seconds(icaltimetype time) {
    if (icaltime_is_null_time(time)) return std::nullopt;
    if (time.is_date || (!time.zone && !icaltime_is_utc(time)))
        return Calendar::current()->date({.year = time.year,
                                          .month = time.month,
                                          .day = time.day,
                                          .hour = time.is_date ? 0 : time.hour,
                                          .minute = time.is_date ? 0 : time.minute,
                                          .second = time.is_date ? 0 : time.second});
    return double(icaltime_as_timet_with_zone(time, time.zone));
}

// The text libical reads, up to its first NUL as libical's string reader stops there.
struct TextLines {
    const char* next;
    const char* end;
};

// Hands libical the next piece of the text: up to and with the next line end, at most what its
// buffer holds. Never looks further than that buffer's size.
char* nextLine(char* buffer, std::size_t size, void* data) {
    auto& lines = *static_cast<TextLines*>(data);
    if (lines.next == lines.end || size < 2) return nullptr;
    const std::size_t room = std::min<std::size_t>(size - 1, std::size_t(lines.end - lines.next));
    const void* lineEnd = std::memchr(lines.next, '\n', room);
    const std::size_t length = lineEnd ? std::size_t(static_cast<const char*>(lineEnd) - lines.next) + 1 : room;
    std::memcpy(buffer, lines.next, length);
    buffer[length] = '\0';
    lines.next += length;
    return buffer;
}

icaltimetype utcTime(double t) {
    return icaltime_from_timet_with_zone(time_t(t), 0, icaltimezone_get_utc_timezone());
}

// The local day of the instant.
icaltimetype localDate(double t) {
    const DateComponents day = Calendar::current()->components(t);
    icaltimetype date = icaltime_null_date();
    date.year = day.year;
    date.month = day.month;
    date.day = day.day;
    return date;
}

void removeAll(icalcomponent* component, icalproperty_kind kind) {
    while (icalproperty* property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// The lines of the component's properties of these kinds, as libical writes them.
std::string propertyLines(icalcomponent* component, std::initializer_list<icalproperty_kind> kinds) {
    std::string lines;
    for (icalproperty_kind kind : kinds)
        for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
             p = icalcomponent_get_next_property(component, kind)) {
            char* line = icalproperty_as_ical_string_r(p);
            lines += line ? line : "";
            std::free(line);
        }
    return lines;
}

std::optional<CalendarAlarm> alarmFromComponent(icalcomponent* alarm, const CalendarEvent& event) {
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!trigger) return std::nullopt;
    const icaltriggertype value = icalproperty_get_trigger(trigger);
    if (icaltriggertype_is_bad_trigger(value)) return std::nullopt;
    CalendarAlarm result;
    if (!icaltime_is_null_time(value.time)) {
        result.absoluteDate = seconds(value.time);
        return result;
    }
    result.relativeOffset = icaldurationtype_as_int(value.duration);
    icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
    if (related && icalparameter_get_related(related) == ICAL_RELATED_END && event.startDate && event.endDate)
        result.relativeOffset += *event.endDate - *event.startDate;
    return result;
}

icalcomponent* newAlarm(const CalendarAlarm& alarm) {
    icaltriggertype trigger = icaltriggertype_from_int(0);
    if (alarm.absoluteDate)
        trigger.time = utcTime(*alarm.absoluteDate);
    else
        trigger.duration =
            icaldurationtype_from_int(int(std::clamp(alarm.relativeOffset, -kLongestLead, kLongestLead)));
    icalcomponent* component = icalcomponent_new_valarm();
    icalcomponent_add_property(component, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(component, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(component, icalproperty_new_description("Reminder"));
    return component;
}

bool sameTrigger(const CalendarAlarm& a, const CalendarAlarm& b) {
    return a.absoluteDate == b.absoluteDate && (a.absoluteDate || a.relativeOffset == b.relativeOffset);
}

// An alarm that already rings when wanted stays with what other programs keep in it (a sound, a
// text); the others are replaced. Alarms the port cannot express are left as they are. The text's
// alarms are libical's, in the same order.
void writeAlarms(const CalendarEvent& event, icalcomponent* component, ICalendarText::Component* text) {
    std::vector<CalendarAlarm> missing = event.alarms;
    std::vector<icalcomponent*> unwanted;
    std::vector<ICalendarText::Component*> unwantedText;
    const auto texts = text ? text->children("VALARM") : std::vector<ICalendarText::Component*>{};
    std::size_t place = 0;
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT), ++place) {
        const std::optional<CalendarAlarm> value = alarmFromComponent(alarm, event);
        if (!value) continue;
        const auto wanted = std::find_if(missing.begin(), missing.end(),
                                         [&](const CalendarAlarm& a) { return sameTrigger(a, *value); });
        if (wanted != missing.end()) {
            missing.erase(wanted);
        } else {
            unwanted.push_back(alarm);
            if (place < texts.size()) unwantedText.push_back(texts[place]);
        }
    }
    for (icalcomponent* alarm : unwanted) {
        icalcomponent_remove_component(component, alarm);
        icalcomponent_free(alarm);
    }
    if (text)
        std::erase_if(text->entries, [&](const ICalendarText::Entry& entry) {
            return std::find(unwantedText.begin(), unwantedText.end(), entry.component.get()) !=
                   unwantedText.end();
        });
    for (const auto& alarm : missing) {
        icalcomponent* added = newAlarm(alarm);
        icalcomponent_add_component(component, added);
        if (text) text->add(ICalendarText::parseComponent(ICalendarComponents::text(added)));
    }
}

// Whether the event's length, with no end of its own, reaches more than two days (what clock
// changes can add to nominal days) past the limit.
bool reachesPast(icalcomponent* component, std::optional<double> start, double limit) {
    icalproperty* length = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY);
    if (!start || !length || icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) return false;
    const icaldurationtype d = icalproperty_get_duration(length);
    const double span = (((double(d.weeks) * 7 + d.days) * 24 + d.hours) * 60 + d.minutes) * 60 + d.seconds;
    return !d.is_neg && *start + span > limit + 2 * kOneDay;
}

bool sameTimes(const CalendarEvent& a, const CalendarEvent& b) {
    return a.startDate == b.startDate && a.endDate == b.endDate && a.allDay == b.allDay;
}

void writeTimes(const CalendarEvent& event, icalcomponent* component) {
    removeAll(component, ICAL_DTSTART_PROPERTY);
    removeAll(component, ICAL_DTEND_PROPERTY);
    removeAll(component, ICAL_DURATION_PROPERTY);
    if (!event.startDate) return;
    const double start = *event.startDate;
    const double end = event.endDate.value_or(start);
    if (event.allDay) {
        const icaltimetype first = localDate(start);
        icaltimetype last = localDate(end);
        // The end date is the day after the last one; a day event never ends on its start.
        if (icaltime_compare_date_only(last, first) <= 0)
            last = icaltime_add(first, icaldurationtype_from_int(int(kOneDay)));
        icalcomponent_add_property(component, icalproperty_new_dtstart(first));
        icalcomponent_add_property(component, icalproperty_new_dtend(last));
    } else {
        icalcomponent_add_property(component, icalproperty_new_dtstart(utcTime(start)));
        icalcomponent_add_property(component, icalproperty_new_dtend(utcTime(end)));
    }
}
} // namespace

std::string newCalendarText(const std::string& title) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Trellune Pro//Calendar mirror//EN\r\n" +
           ICalendarText::textLine(kTitleProperty, title) + "END:VCALENDAR\r\n";
}

ComponentPtr parseCalendar(const std::string& text) {
    // As libical's own string reader, but that one looks for the end of the line at every buffer's
    // worth of it, which is quadratic in a line's length.
    TextLines lines{text.c_str(), text.c_str() + std::strlen(text.c_str())};
    icalparser* parser = icalparser_new();
    icalparser_set_gen_data(parser, &lines);
    const icalerrorstate malformed = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    ComponentPtr calendar(icalparser_parse(parser, nextLine));
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, malformed);
    icalparser_free(parser);
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) return nullptr;
    return calendar;
}

std::string text(icalcomponent* component) {
    char* raw = icalcomponent_as_ical_string_r(component);
    std::string result = raw ? raw : "";
    std::free(raw);
    return result;
}

std::string title(const ICalendarText::Component& calendar) {
    const ICalendarText::Entry* property = calendar.property(kTitleProperty);
    return property ? validUtf8(ICalendarText::unescape(ICalendarText::value(property->raw))) : "";
}

void setTitle(ICalendarText::Component& calendar, const std::string& title) {
    calendar.replaceProperties({kTitleProperty}, ICalendarText::textLine(kTitleProperty, title));
}

CalendarEvent eventFromComponent(icalcomponent* component, double endLimit) {
    CalendarEvent event;
    // Other programs' files may hold any bytes; the model only stores UTF-8.
    if (const char* uid = icalcomponent_get_uid(component)) event.externalIdentifier = validUtf8(uid);
    if (const char* summary = icalcomponent_get_summary(component)) event.title = validUtf8(summary);
    if (const char* description = icalcomponent_get_description(component))
        event.notes = validUtf8(description);
    const icaltimetype start = icalcomponent_get_dtstart(component);
    event.allDay = start.is_date;
    event.startDate = seconds(start);
    event.endDate = reachesPast(component, event.startDate, endLimit)
                        ? std::optional<double>(endLimit)
                        : seconds(icalcomponent_get_dtend(component));
    // Without an end, a day event lasts its day and a timed one is an instant.
    if (event.startDate && !event.endDate) event.endDate = *event.startDate + (event.allDay ? kOneDay : 0);
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
        if (auto value = alarmFromComponent(alarm, event)) event.alarms.push_back(*value);
    return event;
}

void writeEvent(const CalendarEvent& given, icalcomponent* component, ICalendarText::Component* text) {
    // libical drops a carriage return from text.
    CalendarEvent event = given;
    event.title = withLineFeeds(event.title);
    if (event.notes) event.notes = withLineFeeds(*event.notes);
    // Read as it was listed, so an end cut at the listing's limit is no change of times.
    const CalendarEvent stored = eventFromComponent(component, event.endDate.value_or(kNoLimit));
    if (event.title != stored.title) {
        removeAll(component, ICAL_SUMMARY_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_summary(event.title.c_str()));
        if (text) text->replaceProperties({"SUMMARY"}, propertyLines(component, {ICAL_SUMMARY_PROPERTY}));
    }
    if (event.notes.value_or("") != stored.notes.value_or("")) {
        removeAll(component, ICAL_DESCRIPTION_PROPERTY);
        if (event.notes)
            icalcomponent_add_property(component, icalproperty_new_description(event.notes->c_str()));
        if (text)
            text->replaceProperties({"DESCRIPTION"}, propertyLines(component, {ICAL_DESCRIPTION_PROPERTY}));
    }
    if (!sameTimes(event, stored)) {
        writeTimes(event, component);
        if (text)
            text->replaceProperties({"DTSTART", "DTEND", "DURATION"},
                                    propertyLines(component, {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY}));
    }
    writeAlarms(event, component, text);
}

} // namespace ICalendarComponents
