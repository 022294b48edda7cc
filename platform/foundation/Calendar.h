#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>

// Calendar fields of an instant. Months count 1..12, weekdays 1 = Sunday .. 7 = Saturday.
struct DateComponents {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    bool operator==(const DateComponents&) const = default;
};

// The model's stored calendar units keep these numbers.
enum class CalendarUnit { Minute = 0, Hour = 1, Day = 2, Week = 3, Month = 4, Year = 5 };

enum class DateStyle { None, Short, Medium, Long, Full };

// The one calendar of the system: a Gregorian calendar in a time zone with a first weekday and a
// locale for formats, on ICU. Instants are seconds since 1970. An instant outside the calendar's
// span (about 5.8 million years either way; NaN and infinities too) is no date: what it gives is
// no date (kNoDate, NaN) or nothing (0, empty). Every operation is thread-safe.
class Calendar {
  public:
    static constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();
    // The calendar's span: ICU neither reads nor adds beyond it.
    static constexpr double kEarliestInstant = -184'303'902'528'000.0;
    static constexpr double kLatestInstant = 183'882'168'921'600.0;
    static bool isDate(double t) { return t >= kEarliestInstant && t <= kLatestInstant; }

    // The user's calendar: the system time zone, the locale of the user's formats (LC_ALL, else
    // LC_TIME, else LANG) and that locale's first weekday, each replaced by its override when one
    // is set. Rebuilt after an override changes.
    static std::shared_ptr<const Calendar> current();
    // The locale of the user's texts: LC_ALL, else LC_MESSAGES, else LANG; the locale override
    // when one is set.
    static std::string messagesLocaleId();
    // Tests pin these; nullopt returns to the system's value. Weekdays count 1 = Sunday .. 7.
    static void setTimeZoneOverride(std::optional<std::string> zoneId);
    static void setFirstWeekdayOverride(std::optional<int> weekday);
    static void setLocaleOverride(std::optional<std::string> localeId);

    // An unknown zone id acts as GMT.
    Calendar(const std::string& zoneId, int firstWeekday, std::string localeId);
    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    const std::string& timeZoneId() const;
    int firstWeekday() const;
    const std::string& localeId() const;
    int secondsFromGMT(double t) const;
    // The zone that ICU reads a time-zone abbreviation ("BST", "CEST", also "GMT+3") as in this
    // calendar's locale, whose region settles ambiguous ones ("BST" is British Summer Time in
    // en_GB); nullopt when ICU reads none.
    std::optional<std::string> timeZoneIdForAbbreviation(const std::string& abbreviation) const;

    // All zero for no date.
    DateComponents components(double t) const;
    // The instant of year..second (weekday is ignored); fields out of range roll over, so month
    // 13 is January of the next year. A wall time skipped by a daylight-saving change counts as
    // the moment just after the change. All zero (the components of no date) is no date.
    double date(const DateComponents& c) const;
    // Calendar arithmetic: adding days, weeks, months or years keeps the wall time across
    // daylight-saving changes; a day past the month's end becomes its last day (31 Jan + 1 month
    // = 28/29 Feb). Minutes and hours are plain durations.
    double adding(CalendarUnit unit, int value, double t) const;
    // Whole units from `from` to `to`, negative when `to` is earlier.
    long difference(CalendarUnit unit, double from, double to) const;

    double startOfDay(double t) const;
    double startOfWeek(double t) const; // the first weekday on or before t's day, at its start
    double startOfMonth(double t) const;
    double startOfYear(double t) const;
    int daysInMonth(double t) const;

    // Formats with an ICU pattern ("yyyy-MM-dd HH:mm:ss ZZZ") in this zone; an empty locale means
    // this calendar's. Empty for no date.
    std::string format(double t, const std::string& pattern, const std::string& locale = {}) const;
    // Parses the whole text with a pattern, strictly; nullopt when it does not match.
    std::optional<double> parse(const std::string& text, const std::string& pattern,
                                const std::string& locale = {}) const;
    // The locale's pattern for a date style and a time style (either may be None).
    std::string stylePattern(DateStyle date, DateStyle time, const std::string& locale = {}) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
