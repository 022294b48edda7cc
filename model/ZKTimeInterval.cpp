/*
 * Builds the day, week, month and year ranges used for statistics, cut at local calendar
 * boundaries. The factories work out two time stamps and pass them to one helper, which stores
 * them through the setters. Each setter may move the opposite end, so the order of the two calls
 * shapes the result.
 */
#include "model/ZKTimeInterval.h"

#include "util/CalendarHelpers.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>

namespace {

ZKTimeIntervalPtr interval(double start, double end) {
    auto item = ZKTreeItem::create<ZKTimeInterval>();
    item->setStartTimeStamp(start);
    item->setEndTimeStamp(end);
    return item;
}

double nextDay(double midnight) {
    // A calendar day, not 86400 seconds, since a day with a clock change is shorter or longer.
    return CalendarHelpers::dateWithNoTime(
        CalendarHelpers::dateByAddingUnitValue(midnight, CalendarUnit::Day, 1));
}

} // namespace

const ZKTreeItemClass& ZKTimeInterval::treeItemClass() {
    // No keys are added here, so copy and isEqual, which go through the keys, pass over both time
    // stamps.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<ZKTimeInterval>("ZKTimeInterval", ZKTreeItem::treeItemClass()).define();
    return c;
}

void ZKTimeInterval::setStartTimeStamp(double start) {
    if (start > end_) setEndTimeStamp(CalendarHelpers::endOfDayForDate(start));
    start_ = start;
}

void ZKTimeInterval::setEndTimeStamp(double end) {
    // Equality counts too, unlike in setStartTimeStamp: on [10:00, 12:00] an end of 10:00 gives
    // [00:00, 10:00].
    if (end <= start_) setStartTimeStamp(CalendarHelpers::dateWithNoTime(end));
    end_ = end;
}

ZKTimeIntervalPtr ZKTimeInterval::dayForTimeStamp(double timeStamp) {
    if (!std::isfinite(timeStamp)) return nullptr;
    const double midnight = CalendarHelpers::dateWithNoTime(timeStamp);
    return interval(midnight, nextDay(midnight));
}

ZKTimeIntervalPtr ZKTimeInterval::today() {
    return dayForTimeStamp(ZKDate::date());
}

ZKTimeIntervalPtr ZKTimeInterval::clearTimeInterval() {
    const double now = ZKDate::date();
    // The equal pair makes setEndTimeStamp pull the start back: at 15:00 this gives [00:00,
    // 15:00]. Setting the end first would leave [15:00, 15:00].
    return interval(now, now);
}

ZKTimeIntervalPtr ZKTimeInterval::timeIntervalForType(long type) {
    using namespace CalendarHelpers;
    // Each period ends where the next one begins: statistics count what started before the end,
    // so an end short of the next period would leave its last seconds out of every period.
    const double now = ZKDate::date();
    const double today = dateWithNoTime(now);
    switch (type) {
    case Today:
        return interval(today, nextDay(today));
    case Yesterday:
        return interval(dateWithNoTime(dateByAddingUnitValue(now, CalendarUnit::Day, -1)), today);
    case ThisWeek:
    case PreviousWeek: {
        const double start = type == ThisWeek ? firstDayOfCurrentWeek() : firstDayOfPreviousWeek();
        return interval(start, firstDayOfFollowingWeekForDate(start));
    }
    case ThisMonth:
        return interval(firstDayOfCurrentMonth(), nextDay(today));
    case PreviousMonth: {
        const double start = firstDayOfPreviousMonth();
        return interval(start, firstDayOfNextMonthForDate(start));
    }
    case ThisYear:
        return interval(firstDayOfCurrentYear(), now);
    default:
        // Bypasses the setters: interval(0, 0) would snap the start to the local midnight at or
        // before 0.
        return ZKTreeItem::create<ZKTimeInterval>();
    }
}

ZKTimeIntervalPtr ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(const ZKTimeInterval& a,
                                                                             const ZKTimeInterval& b) {
    // A gap between the two is covered as well, and a [0, 0] operand stretches the range to 0.
    return interval(std::min(a.start_, b.start_), std::max(a.end_, b.end_));
}

std::vector<ZKTimeIntervalPtr> ZKTimeInterval::daysArray() const {
    std::vector<ZKTimeIntervalPtr> days;
    // Days come out whole: Monday 15:00 to Wednesday 10:00 gives three full days, while an end at
    // Wednesday's midnight leaves Wednesday out.
    for (double day = CalendarHelpers::dateWithNoTime(start_); day < end_;) {
        const double next = nextDay(day);
        if (!(next > day)) break; // no further day in the calendar's range
        days.push_back(interval(day, next));
        day = next;
    }
    std::reverse(days.begin(), days.end());
    return days;
}
