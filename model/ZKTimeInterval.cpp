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

// Ten seconds before the given bound: the inclusive end that statistics compare against.
constexpr double kEndMargin = 10;

double nextDay(double midnight) {
    return CalendarHelpers::dateWithNoTime(
        CalendarHelpers::dateByAddingUnitValue(midnight, CalendarUnit::Day, 1));
}

} // namespace

const ZKTreeItemClass& ZKTimeInterval::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<ZKTimeInterval>("ZKTimeInterval", ZKTreeItem::treeItemClass()).define();
    return c;
}

void ZKTimeInterval::setStartTimeStamp(double start) {
    if (start > end_) setEndTimeStamp(CalendarHelpers::endOfDayForDate(start));
    start_ = start;
}

void ZKTimeInterval::setEndTimeStamp(double end) {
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
    return interval(now, now);
}

ZKTimeIntervalPtr ZKTimeInterval::timeIntervalForType(long type) {
    using namespace CalendarHelpers;
    const double now = ZKDate::date();
    switch (type) {
    case Today:
        return interval(dateWithNoTime(now), endOfDayForDate(now));
    case Yesterday: {
        const double yesterday = dateByAddingUnitValue(now, CalendarUnit::Day, -1);
        return interval(dateWithNoTime(yesterday), endOfDayForDate(yesterday));
    }
    case ThisWeek:
    case PreviousWeek: {
        const double start = type == ThisWeek ? firstDayOfCurrentWeek() : firstDayOfPreviousWeek();
        return interval(start, firstDayOfNextWeekForDate(start) - kEndMargin);
    }
    case ThisMonth:
        return interval(firstDayOfCurrentMonth(), endOfDayForDate(now));
    case PreviousMonth: {
        const double start = firstDayOfPreviousMonth();
        return interval(start, firstDayOfNextMonthForDate(start) - kEndMargin);
    }
    case ThisYear:
        return interval(firstDayOfCurrentYear(), now);
    default:
        return ZKTreeItem::create<ZKTimeInterval>();
    }
}

ZKTimeIntervalPtr ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(const ZKTimeInterval& a,
                                                                             const ZKTimeInterval& b) {
    return interval(std::min(a.start_, b.start_), std::max(a.end_, b.end_));
}

std::vector<ZKTimeIntervalPtr> ZKTimeInterval::daysArray() const {
    std::vector<ZKTimeIntervalPtr> days;
    for (double day = CalendarHelpers::dateWithNoTime(start_); day < end_;) {
        const double next = nextDay(day);
        if (!(next > day)) break; // no further day in the calendar's range
        days.push_back(interval(day, next));
        day = next;
    }
    std::reverse(days.begin(), days.end());
    return days;
}
