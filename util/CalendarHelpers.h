#pragma once

#include "platform/foundation/Calendar.h"

#include <optional>
#include <string>

// Midnights, ends of days and first days of weeks, months and years in the user's calendar
// (Calendar::current(): its time zone and first weekday). Dates are seconds since 1970; "now"
// comes from ZKDate. Days, weeks and months are calendar units, so a day with a daylight-saving
// change is 23 or 25 hours long.
// A date that is not finite is no date: every helper answers no date (NaN) or 0 for it.
namespace CalendarHelpers {

// 00:00:00 of the date's day; of today for none; NaN (no date) for a date that is not finite.
double dateWithNoTime(std::optional<double> date);
// 23:59:58 of the date's day.
double endOfDayForDate(double date);

// 00:00 of the first day of the date's week.
double firstDayOfWeekForDate(double date);
double firstDayOfCurrentWeek();
// The first day of the week that holds the date plus eight days: the next week's first day for a
// week's first day, the first day of the week after next for a week's last day.
double firstDayOfNextWeekForDate(double date);
// 00:00 of the first day of the week after the date's week (seven calendar days on).
double firstDayOfFollowingWeekForDate(double date);
// 00:00 of the day after the date's day, also where a clock change skips that midnight.
double firstMomentOfNextDayForDate(double date);
// The first moment of the day the given number of calendar days after the date's day: 00:00, or
// the first time that day has where a clock change skips its midnight.
double firstMomentOfDayAfterDays(double date, int days);
// 00:00 of the first day of the week before the current one.
double firstDayOfPreviousWeek();

// 00:00 of day 1 of the date's month, of the following month, of the current and the previous one.
double firstDayOfMonthForDate(double date);
double firstDayOfNextMonthForDate(double date);
double firstDayOfCurrentMonth();
double firstDayOfPreviousMonth();
// 00:00 of 1 January of the current year.
double firstDayOfCurrentYear();

int numberOfDaysInMonthCount(double date);
// 00:00 of the last day of the date's month.
double lastDayOfMonth(double date);

// Whole calendar days from start to finish plus one; 0 when the finish is a day or more before.
long numberOfDayBetweenStartDateFinishDate(double start, double finish);
// Weeks (months) counted by stepping from the start to the following first days until the finish;
// 0 when either date is not finite.
long numberOfWeeksBetweenStartDateFinishDate(double start, double finish);
long numberOfMonthsBetweenStartDateFinishDate(double start, double finish);

// Whether the length is a whole number of days (0 and negative whole days too).
bool onlyDaysInTimeInterval(double seconds);

DateComponents components(double date);
// The date shifted by the system zone's offset from GMT minus the named zone's, both at the date;
// the abbreviation names the zone ICU reads it as in the user's locale (unknown: GMT).
double formatingWithTimeZone(double date, const std::string& zoneAbbreviation);
// "dd/MMM/yyyy" in UTC.
std::string dayDescription(double date);
double dateByAddingUnitValue(double date, CalendarUnit unit, int value);

} // namespace CalendarHelpers
