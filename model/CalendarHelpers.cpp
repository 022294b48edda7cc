/*
 * Answers questions about dates held as a double count of seconds: where a day, week, month or
 * year begins, how many periods a span covers, and how a date reads in another zone. The work goes
 * to the current calendar, and nothing is kept between calls. The helpers for current and previous
 * periods start from ZKDate::date() and reuse the ones that take a date. Week and month counts
 * walk from bound to bound, handing the matching "next" helper to countSteps.
 */
#include "CalendarHelpers.h"

#include "ZKDate.h"

#include <cmath>
#include <cstdint>

namespace CalendarHelpers {

namespace {

// Asked for on every call rather than kept, so a helper works with the calendar that is current
// when it runs.
std::shared_ptr<const Calendar> calendar() {
    return Calendar::current();
}

// 1, plus one for each following bound (next of the start, next of that, ...) before the finish.
long countSteps(double start, double finish, double (*next)(double)) {
    long count = 1;
    // The comparison is strict: a finish exactly on a bound does not count the period it opens,
    // and a finish before the start still answers 1. `next` must move forward every time, or the
    // loop would not end.
    for (double bound = next(start); finish > bound; bound = next(bound))
        ++count;
    return count;
}

} // namespace

double dateWithNoTime(std::optional<double> date) {
    return calendar()->startOfDay(date.value_or(ZKDate::date()));
}

double endOfDayForDate(double date) {
    auto cal = calendar();
    DateComponents c = cal->components(date);
    // Only the clock fields are replaced, so the answer is 23:59:58 on the date's own day.
    c.hour = 23;
    c.minute = 59;
    c.second = 58;
    return cal->date(c);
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

double firstDayOfPreviousWeek() {
    auto cal = calendar();
    return cal->startOfWeek(cal->adding(CalendarUnit::Day, -7, firstDayOfCurrentWeek()));
}

double firstDayOfMonthForDate(double date) {
    return calendar()->startOfMonth(date);
}

double firstDayOfNextMonthForDate(double date) {
    auto cal = calendar();
    const DateComponents c = cal->components(date);
    // In December this asks for month 13 and relies on the calendar to carry it into January of
    // the next year.
    return cal->date({c.year, c.month + 1, 1});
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
    auto cal = calendar();
    const DateComponents c = cal->components(date);
    return cal->date({c.year, c.month, cal->daysInMonth(date)});
}

long numberOfDayBetweenStartDateFinishDate(double start, double finish) {
    const long days = calendar()->difference(CalendarUnit::Day, start, finish);
    // Both end days count: a difference of 0 answers 1 and a difference of 6 answers 7, while a
    // negative one answers 0.
    return days >= 0 ? days + 1 : 0;
}

long numberOfWeeksBetweenStartDateFinishDate(double start, double finish) {
    return countSteps(start, finish, &firstDayOfNextWeekForDate);
}

long numberOfMonthsBetweenStartDateFinishDate(double start, double finish) {
    // From 30 January to 2 February the bound of 1 February is passed, giving 2; a finish at the
    // very start of 1 February gives 1.
    return countSteps(start, finish, &firstDayOfNextMonthForDate);
}

bool onlyDaysInTimeInterval(double seconds) {
    if (seconds == 0) return true;
    // Beyond this no whole-second arithmetic is meaningful (and the casts would overflow).
    if (!(std::fabs(seconds) < 9.0e18)) return false;
    // 172800 gives 2 days, 48 hours and 2880 minutes, which agree; 90000 gives 1 day but 25 hours,
    // so it fails. The divisions drop leftover seconds, so 86430 is caught only by the last test,
    // with a remainder of 30.
    const auto whole = static_cast<std::int64_t>(seconds);
    const std::int64_t days = whole / 86400, hours = whole / 3600, minutes = whole / 60;
    return hours == 24 * days && minutes == 1440 * days && std::llround(seconds) % 60 == 0;
}

DateComponents components(double date) {
    return calendar()->components(date);
}

double formatingWithTimeZone(double date, const std::string& zoneAbbreviation) {
    auto cal = calendar();
    // An abbreviation no zone answers to counts as GMT.
    const Calendar named(cal->timeZoneIdForAbbreviation(zoneAbbreviation).value_or("GMT"), 1, {});
    // The result is a shifted date, not the same instant: with the current zone at +7200 and the
    // named one at 0, it lies 7200 seconds later. Both offsets are taken at `date`, so they are
    // the ones in force then.
    return date + cal->secondsFromGMT(date) - named.secondsFromGMT(date);
}

std::string dayDescription(double date) {
    // The day is the UTC one, which can differ from the local day near midnight; only the locale
    // comes from the current calendar.
    const Calendar utc("UTC", 1, calendar()->localeId());
    return utc.format(date, "dd/MMM/yyyy");
}

double dateByAddingUnitValue(double date, CalendarUnit unit, int value) {
    return calendar()->adding(unit, value, date);
}

} // namespace CalendarHelpers
