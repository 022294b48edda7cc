/*
 * Renders the fake store's events, the tasks and the last-sync tasks as one-line texts, so a test
 * compares a whole state with one string. The event text needs `store` to be set, while the base
 * text goes through `manager`, whichever store that owns.
 */
#include "tests/calendar/MirrorFixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {
std::string number(double value) {
    std::ostringstream text;
    text << value + 0.0; // no "-0"
    return text.str();
}
} // namespace

std::string MirrorFixture::storedEvents(const std::string& calendarIdentifier) const {
    auto events = store->storedEvents(calendarIdentifier);
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return a.startDate.value_or(0) < b.startDate.value_or(0);
    });
    std::string text;
    for (const auto& event : events) {
        if (!text.empty()) text += "; ";
        // Cuts "2024-05-07 10:00:00" to "05-07 10:00" and the end to "11:00": year, seconds and
        // the end's day never show, so tests check those separately.
        text += event.title + " " + local(event.startDate.value_or(0)).substr(5, 11) + "-" +
                local(event.endDate.value_or(0)).substr(11, 5);
        if (event.allDay) text += " all-day";
        for (const auto& alarm : event.alarms)
            text += " alarm" + number(alarm.relativeOffset);
    }
    return text;
}

std::string MirrorFixture::taskStates() const {
    std::string text;
    for (const auto& task : tasks) {
        if (!text.empty()) text += "; ";
        // Counts list entries, not distinct ids: {"e1", "e1"} gives "ids2".
        text += task->title() + " " + local(task->dueDate()).substr(5, 11) + " remind" +
                number(task->remindMeDate()) + " ids" + std::to_string(task->idsInCalendarsArray().size());
    }
    return text;
}

std::string MirrorFixture::baseTitles() const {
    std::string text;
    for (const auto& task : manager->lastSyncedTasksArray())
        text += (text.empty() ? "" : ",") + task->title();
    return text;
}
