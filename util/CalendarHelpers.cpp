#include "util/CalendarHelpers.h"

#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace CalendarHelpers {

namespace {

std::shared_ptr<const Calendar> calendar() {
    return Calendar::current();
}

// Average lengths in seconds: a Gregorian month is 30.436875 days over 400 years.
constexpr double kWeekSeconds = 7 * 86400.0;
constexpr double kMonthSeconds = 30.436875 * 86400.0;

// 1, plus one for each following bound (next of the start, next of that, ...) before the finish;
// 0 for a bound that is not finite. After the first, the bounds lie one `unit` apart, so a far
// finish is approached by whole units at once (a few short of it, by average lengths, since the
// calendar's own counting fails near its end), then walked; walking stops where the range ends.
// Before 1582 the calendar counts Julian years, longer than the average: a skip that passes the
// finish is halved until it falls short, and the rest is approached again.
long countSteps(double start, double finish, CalendarUnit unit, double (*next)(double)) {
    if (!std::isfinite(start) || !std::isfinite(finish)) return 0;
    // A start before the calendar's span counts from where the span begins.
    double bound = next(std::max(start, Calendar::kEarliestInstant));
    if (!(finish > bound)) return 1;
    long count = 2;
    const auto cal = calendar();
    const double unitSeconds = unit == CalendarUnit::Week ? kWeekSeconds : kMonthSeconds;
    for (;;) {
        const double units = (std::min(finish, Calendar::kLatestInstant) - bound) / unitSeconds - 3;
        int skip = static_cast<int>(std::min(units, double(std::numeric_limits<int>::max())));
        double skipped = bound;
        while (skip > 0 && !((skipped = cal->adding(unit, skip, bound)) > bound && finish > skipped))
            skip /= 2;
        if (skip <= 0) break;
        bound = skipped;
        count += skip;
    }
    for (double following = next(bound); finish > following && following > bound; following = next(bound)) {
        bound = following;
        ++count;
    }
    return count;
}

// The instant of the date's components once `change` has set some of them; no date for no date.
template <class Change> double withComponents(double date, Change change) {
    if (!Calendar::isDate(date)) return Calendar::kNoDate;
    const auto cal = calendar();
    DateComponents c = cal->components(date);
    change(c, *cal);
    return cal->date(c);
}

} // namespace

double dateWithNoTime(std::optional<double> date) {
    const double instant = date.value_or(ZKDate::date());
    // The calendar would answer some far midnight.
    if (!Calendar::isDate(instant)) return Calendar::kNoDate;
    return calendar()->startOfDay(instant);
}

double endOfDayForDate(double date) {
    return withComponents(date, [](DateComponents& c, const Calendar&) {
        c.hour = 23;
        c.minute = 59;
        c.second = 58;
    });
}

double firstDayOfWeekForDate(double date) {
    return calendar()->startOfWeek(date);
}

double firstDayOfCurrentWeek() {
    return firstDayOfWeekForDate(ZKDate::date());
}

double firstDayOfNextWeekForDate(double date) {
    auto cal = calendar();
    return cal->startOfWeek(cal->adding(CalendarUnit::Day, 8, date));
}

double firstDayOfFollowingWeekForDate(double date) {
    auto cal = calendar();
    return cal->startOfWeek(cal->adding(CalendarUnit::Day, 7, cal->startOfWeek(date)));
}

double firstMomentOfNextDayForDate(double date) {
    return firstMomentOfDayAfterDays(date, 1);
}

double firstMomentOfDayAfterDays(double date, int days) {
    // The step keeps the wall time, which is not midnight where a clock change skipped it.
    auto cal = calendar();
    return cal->startOfDay(cal->adding(CalendarUnit::Day, days, cal->startOfDay(date)));
}

double firstDayOfPreviousWeek() {
    auto cal = calendar();
    return cal->startOfWeek(cal->adding(CalendarUnit::Day, -7, firstDayOfCurrentWeek()));
}

double firstDayOfMonthForDate(double date) {
    return calendar()->startOfMonth(date);
}

double firstDayOfNextMonthForDate(double date) {
    return withComponents(date, [](DateComponents& c, const Calendar&) { c = {c.year, c.month + 1, 1}; });
}

double firstDayOfCurrentMonth() {
    return firstDayOfMonthForDate(ZKDate::date());
}

// Three days before the current month's first day always lies in the previous month.
double firstDayOfPreviousMonth() {
    return firstDayOfMonthForDate(firstDayOfCurrentMonth() - 259200);
}

double firstDayOfCurrentYear() {
    return calendar()->startOfYear(ZKDate::date());
}

int numberOfDaysInMonthCount(double date) {
    return calendar()->daysInMonth(date);
}

double lastDayOfMonth(double date) {
    return withComponents(date, [date](DateComponents& c, const Calendar& cal) {
        c = {c.year, c.month, cal.daysInMonth(date)};
    });
}

long numberOfDayBetweenStartDateFinishDate(double start, double finish) {
    if (!Calendar::isDate(start) || !Calendar::isDate(finish)) return 0;
    const long days = calendar()->difference(CalendarUnit::Day, start, finish);
    return days >= 0 ? days + 1 : 0;
}

long numberOfWeeksBetweenStartDateFinishDate(double start, double finish) {
    return countSteps(start, finish, CalendarUnit::Week, &firstDayOfNextWeekForDate);
}

long numberOfMonthsBetweenStartDateFinishDate(double start, double finish) {
    return countSteps(start, finish, CalendarUnit::Month, &firstDayOfNextMonthForDate);
}

bool onlyDaysInTimeInterval(double seconds) {
    if (seconds == 0) return true;
    // Beyond this no whole-second arithmetic is meaningful (and the casts would overflow).
    if (!(std::fabs(seconds) < 9.0e18)) return false;
    const auto whole = static_cast<std::int64_t>(seconds);
    const std::int64_t days = whole / 86400, hours = whole / 3600, minutes = whole / 60;
    return hours == 24 * days && minutes == 1440 * days && std::llround(seconds) % 60 == 0;
}

DateComponents components(double date) {
    return calendar()->components(date);
}

double formatingWithTimeZone(double date, const std::string& zoneAbbreviation) {
    if (!Calendar::isDate(date)) return Calendar::kNoDate;
    auto cal = calendar();
    // An abbreviation no zone answers to counts as GMT.
    const Calendar named(cal->timeZoneIdForAbbreviation(zoneAbbreviation).value_or("GMT"), 1, {});
    return date + cal->secondsFromGMT(date) - named.secondsFromGMT(date);
}

std::string dayDescription(double date) {
    const Calendar utc("UTC", 1, calendar()->localeId());
    return utc.format(date, "dd/MMM/yyyy");
}

double dateByAddingUnitValue(double date, CalendarUnit unit, int value) {
    return calendar()->adding(unit, value, date);
}

} // namespace CalendarHelpers
