#include "tasks/KTTask.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Repeat rules come from files and other devices, so every search here is bounded: a rule the
// calendar cannot step is refused before searching, steps of fixed length are jumped over in one
// calendar addition, and month and year steps (whose month-end clamping a jump would change) are
// capped.

namespace {

constexpr int kRepeatOnWeekdays = 2;
constexpr int kRepeatAfterCompletion = 5;
constexpr std::uint64_t kSevenWeekdays = 0x7f;
// Month or year steps searched at most: over 1,600 years of monthly steps.
constexpr std::uint64_t kMaxCalendarSteps = 20000;

// The step, when the calendar can add it: a unit 0-5 and a count ICU takes (32 bits).
std::optional<KTCalendarStep> calendarStep(std::uint64_t count, std::int32_t units) {
    if (units < int(CalendarUnit::Minute) || units > int(CalendarUnit::Year) ||
        count > std::uint64_t(INT_MAX))
        return std::nullopt;
    return KTCalendarStep{CalendarUnit(units), int(count)};
}

// Nominal length of one step of a fixed-length unit; the calendar settles daylight-saving hours.
double nominalSeconds(CalendarUnit unit) {
    switch (unit) {
    case CalendarUnit::Minute:
        return 60;
    case CalendarUnit::Hour:
        return 3600;
    case CalendarUnit::Day:
        return 86400;
    case CalendarUnit::Month:
        return 28 * 86400; // the shortest month
    case CalendarUnit::Year:
        return 365 * 86400;
    default:
        return 7 * 86400;
    }
}

// The calendar's answer for amount (> 0) units after the date; none when that lies beyond the
// calendar's range, where ICU clamps or wraps around and so moves less than the units' shortest
// length (two days spare for changes of a zone's offset).
std::optional<double> addingForward(const Calendar& calendar, CalendarUnit unit, int amount, double date) {
    const double next = calendar.adding(unit, amount, date);
    if (!(next - date >= nominalSeconds(unit) * amount - 2 * 86400.0) || !(next > date)) return std::nullopt;
    return next;
}

// count steps from the date, in one addition; none when that is beyond what the calendar adds.
std::optional<double> addingSteps(const Calendar& calendar, const KTCalendarStep& step, std::uint64_t count,
                                  double date) {
    const std::uint64_t amount = count * std::uint64_t(step.count);
    if (amount > std::uint64_t(INT_MAX)) return std::nullopt;
    return addingForward(calendar, step.unit, int(amount), date);
}

// The first step from the base at or after `target`, for minute, hour, day and week steps: the
// step count estimated from the nominal length, then settled by real calendar additions (the
// estimate is off by at most one step).
std::optional<double> firstFixedStepReaching(const Calendar& calendar, const KTCalendarStep& step,
                                             double base, double target) {
    const double estimate = std::ceil((target - base) / (nominalSeconds(step.unit) * step.count));
    if (!(estimate < double(INT_MAX))) return std::nullopt;
    std::uint64_t count = std::uint64_t(std::max(1.0, estimate));
    for (int settle = 0; settle < 4; ++settle) {
        const auto date = addingSteps(calendar, step, count, base);
        if (!date) return std::nullopt;
        if (*date < target) {
            ++count;
            continue;
        }
        const auto before = count > 1 ? addingSteps(calendar, step, count - 1, base) : std::nullopt;
        if (before && *before >= target) {
            --count;
            continue;
        }
        return date;
    }
    return std::nullopt;
}

// The same for month and year steps, one step at a time; none when a step leaves the calendar's
// range or after kMaxCalendarSteps.
std::optional<double> firstCalendarStepReaching(const Calendar& calendar, const KTCalendarStep& step,
                                                double base, double target) {
    double date = base;
    for (std::uint64_t steps = 0; date < target; ++steps) {
        const auto next = addingForward(calendar, step.unit, step.count, date);
        if (!next || steps == kMaxCalendarSteps) return std::nullopt;
        date = *next;
    }
    return date;
}

bool hasWeekday(std::uint64_t mask, int weekday) {
    return (mask >> (weekday - 1)) & 1;
}

} // namespace

std::optional<KTCalendarStep> KTTask::dateComponentsForTask(const KTTask& task) {
    return calendarStep(task.repeatInterval(), task.repeatIntervalUnits());
}

std::optional<double> KTTask::nextDueDateAfterCompletion() const {
    const auto step = dateComponentsForTask(*this);
    if (!step || step->count == 0) return std::nullopt;
    return addingForward(*Calendar::current(), step->unit, step->count, ZKDate::date());
}

std::optional<double> KTTask::nextDateForTaskFromBaseDate(const KTTask& task, double base) {
    const auto step = dateComponentsForTask(task);
    if (!step || step->count == 0 || !std::isfinite(base)) return std::nullopt;
    const auto calendar = Calendar::current();
    // A step qualifies when it lies on a later day than the base and not before today, that is at
    // or after the later of the next day's start and today's start.
    const double nextDay =
        calendar->startOfDay(calendar->adding(CalendarUnit::Day, 1, calendar->startOfDay(base)));
    const double target = std::max(nextDay, calendar->startOfDay(ZKDate::date()));
    if (step->unit == CalendarUnit::Month || step->unit == CalendarUnit::Year)
        return firstCalendarStepReaching(*calendar, *step, base, target);
    return firstFixedStepReaching(*calendar, *step, base, target);
}

std::optional<double> KTTask::nextDateMatchingDaysOfWeekStartingFromDateBaseDueDateWeeksInterval(
    std::int64_t daysOfWeek, double start, double baseDueDate, std::uint64_t weeksInterval) {
    const auto rhythm = calendarStep(weeksInterval, int(CalendarUnit::Week));
    if (!rhythm || rhythm->count == 0 || !Calendar::isDate(start)) return std::nullopt;
    const auto calendar = Calendar::current();
    std::uint64_t mask = std::uint64_t(daysOfWeek);
    if (mask == 0) mask = std::uint64_t(1) << (calendar->components(start).weekday - 1);
    if ((mask & kSevenWeekdays) == 0) return std::nullopt;

    const double today = calendar->startOfDay(ZKDate::date());
    const double baseDay = calendar->startOfDay(baseDueDate);
    double week = calendar->startOfWeek(start);
    double from = calendar->startOfDay(start);
    // Weeks before today's week hold no day that qualifies: go to the rhythm's first week that is
    // not before it.
    const double thisWeek = calendar->startOfWeek(today);
    if (week < thisWeek) {
        const long weeksBehind = std::lround(calendar->difference(CalendarUnit::Day, week, thisWeek) / 7.0);
        const std::uint64_t periods = (std::uint64_t(weeksBehind) + rhythm->count - 1) / rhythm->count;
        const auto jumped = addingSteps(*calendar, *rhythm, periods, week);
        if (!jumped) return std::nullopt;
        week = from = calendar->startOfWeek(*jumped);
    }
    // From here on, at most the first week misses by its days before the start or today, and one
    // more by the base's day; the third always has a masked day.
    for (int pass = 0; pass < 3; ++pass) {
        for (int offset = 0; offset < 7; ++offset) {
            const double day = calendar->adding(CalendarUnit::Day, offset, week);
            // Past the calendar's end there is no day and no weekday.
            if (!Calendar::isDate(day)) return std::nullopt;
            const double dayStart = calendar->startOfDay(day);
            if (hasWeekday(mask, calendar->components(day).weekday) && dayStart >= from &&
                dayStart != baseDay && dayStart >= today)
                return day;
        }
        const auto later = addingSteps(*calendar, *rhythm, 1, week);
        if (!later) return std::nullopt;
        week = from = calendar->startOfWeek(*later);
    }
    return std::nullopt;
}

double KTTask::preserveTimeComponentFromDueDateOnDate(double date, double dueDate) {
    if (!(dueDate > 0)) return date;
    const auto calendar = Calendar::current();
    DateComponents moment = calendar->components(date);
    const DateComponents due = calendar->components(dueDate);
    moment.hour = due.hour;
    moment.minute = due.minute;
    moment.second = due.second;
    return calendar->date(moment);
}

std::optional<double> KTTask::calculateNextDueDate() const {
    const double base = dueDate_ > 0 ? dueDate_ : ZKDate::date();
    std::optional<double> next;
    if (repeatType_ == kRepeatOnWeekdays)
        next = nextDateMatchingDaysOfWeekStartingFromDateBaseDueDateWeeksInterval(repeatDaysOfWeek_, base,
                                                                                  base, repeatInterval_);
    else if (repeatType_ == kRepeatAfterCompletion)
        next = nextDueDateAfterCompletion();
    else
        next = nextDateForTaskFromBaseDate(*this, base);
    if (!next) return std::nullopt;
    return preserveTimeComponentFromDueDateOnDate(*next, dueDate_);
}

bool KTTask::shouldHaveNextRepeatTask(bool ignoreState) const {
    if (repeatType_ == 0) return false;
    if (!ignoreState && !isCompleted()) return false;
    const auto next = calculateNextDueDate();
    if (!next) return false;
    return endRepeatDate_ == 0 || !(endRepeatDate_ < *next);
}

void KTTask::stopRepeating() {
    if (repeatType_ == 0) return;
    setEndRepeatDate(repeatType_ == kRepeatAfterCompletion ? ZKDate::date() : dueDate_);
}

// ---- Creation approach --------------------------------------------------------------------------

namespace {
// The due date less the creation interval; the due date itself for a unit outside 0-5 or a count
// the calendar cannot add (ICU wraps a lead beyond its range to a moment after the due date, which
// would hide the task for ever).
double showMoment(const KTTask& task, double dueDate) {
    const auto lead = calendarStep(task.creationInterval(), task.creationIntervalUnits());
    if (!lead) return dueDate;
    const double moment = Calendar::current()->adding(lead->unit, -lead->count, dueDate);
    return moment <= dueDate ? moment : dueDate;
}

} // namespace

bool KTTask::stillHiddenBeforeDueDate(double dueDate) const {
    if (ignoreCreationApproach_) return false;
    if (!(dueDate > 0) || creationApproach_ != 1) return false;
    return !(removeSecondsFromInterval(ZKDate::date()) >
             removeSecondsFromInterval(showMoment(*this, dueDate)));
}

void KTTask::updateCreationTime() {
    if (creationApproach_ == 1 && dueDate_ > 0)
        setCreationTime(showMoment(*this, dueDate_));
    else
        setCreationTime(ZKDate::date());
}
