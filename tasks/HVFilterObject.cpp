/*
 * Holds the filter settings as stored properties and turns a predefined choice into three of them:
 * rule, date and duration. The choice itself is not stored, only the dates worked out at that
 * moment, so Today chosen on a Monday still means that Monday a day later, until it is configured
 * again.
 */
#include "tasks/HVFilterObject.h"

#include "platform/foundation/Calendar.h"
#include "util/ZKDate.h"

const ZKTreeItemClass& HVFilterObject::treeItemClass() {
    using T = HVFilterObject;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("HVFilterObject", ZKTreeItem::treeItemClass())
            .key("string", &T::string, &T::setString)
            .key("completionStateFilteringOption", &T::completionStateFilteringOption,
                 &T::setCompletionStateFilteringOption)
            .key("isSyncingWithPomodoro", &T::isSyncingWithPomodoro, &T::setIsSyncingWithPomodoro)
            .key("dueDateFiltrationOption", &T::dueDateFiltrationOption, &T::setDueDateFiltrationOption)
            .key("filtrationDate", &T::filtrationDate, &T::setFiltrationDate)
            .key("filtrationDuration", &T::filtrationDuration, &T::setFiltrationDuration)
            .alwaysGroup()
            .define();
    return c;
}

void HVFilterObject::setDefaultValues() {
    ZKTreeItem::setDefaultValues();
    setCompletionStateFilteringOption(AnyTask);
    setDueDateFiltrationOption(DueOff);
    // The field itself starts at 0; only this call gives a filter the current time as its date.
    setFiltrationDate(ZKDate::date());
    setFiltrationDuration(0);
}

void HVFilterObject::configureWithPredefinedFilter(std::int64_t predefined) {
    const auto calendar = Calendar::current();
    // Read once, so that start and end come from the same moment even when midnight passes during
    // the call.
    const double now = ZKDate::date();
    // Spans are measured on the calendar: a day with a daylight-saving change is not 86400 s, and a
    // fixed count of seconds would end the span on the wrong day.
    auto daysAfter = [&](double start, int days) { return calendar->adding(CalendarUnit::Day, days, start); };
    // The duration runs to a moment on the last day included, not to the day after it. For the
    // one-day rules both dates are the same and the duration is 0.
    auto apply = [&](std::int64_t option, double date, double lastDay) {
        setDueDateFiltrationOption(option);
        setFiltrationDate(date);
        setFiltrationDuration(lastDay - date);
    };
    switch (predefined) {
    case Today:
        apply(DueOnDay, now, now);
        break;
    case Yesterday:
        apply(DueOnDay, daysAfter(now, -1), daysAfter(now, -1));
        break;
    case Tomorrow:
        apply(DueOnDay, daysAfter(now, 1), daysAfter(now, 1));
        break;
    case ThisWeek:
    case NextWeek: {
        double start = calendar->startOfWeek(now);
        if (predefined == NextWeek) start = calendar->adding(CalendarUnit::Week, 1, start);
        // Six days on is the seventh day: a week starting on the 3rd ends on the 9th, and adding
        // seven would take in the 10th. NextWeek then runs from the 10th to the 16th.
        apply(DueInSpan, start, daysAfter(start, 6));
        break;
    }
    case ThisMonth: {
        const double start = calendar->startOfMonth(now);
        // One less than the month's length, as the 1st already counts: in a month of 30 days, 29
        // days after the 1st is the 30th.
        apply(DueInSpan, start, daysAfter(start, calendar->daysInMonth(now) - 1));
        break;
    }
    // The earlier due-date rule stays in force here; it is not switched off.
    default:
        break;
    }
}

// The completion option and the timer flag are left out too: a filter with CompletedOnly, no tags
// and DueOff reports false.
bool HVFilterObject::isFilterEnabled() const {
    return tagsCount() > 0 || dueDateFiltrationOption() != DueOff;
}

void HVFilterObject::setString(std::optional<std::string> text) {
    storeProperty("string", string_, std::move(text));
}
void HVFilterObject::setCompletionStateFilteringOption(std::int64_t option) {
    storeProperty("completionStateFilteringOption", completionStateFilteringOption_, option);
}
void HVFilterObject::setIsSyncingWithPomodoro(bool value) {
    storeProperty("isSyncingWithPomodoro", isSyncingWithPomodoro_, value);
}
void HVFilterObject::setDueDateFiltrationOption(std::int64_t option) {
    storeProperty("dueDateFiltrationOption", dueDateFiltrationOption_, option);
}
void HVFilterObject::setFiltrationDate(double date) {
    storeProperty("filtrationDate", filtrationDate_, date);
}
void HVFilterObject::setFiltrationDuration(double seconds) {
    storeProperty("filtrationDuration", filtrationDuration_, seconds);
}
