/*
 * Turns seconds since 1970 into UTC date texts and parses such texts back. Writing goes through
 * utc(), which splits an instant into calendar fields. Reading runs a Scanner over the text to
 * fill a Fields, and secondsSince1970() then checks the ranges and makes the instant. A text that
 * does not fit gives none. No state is kept between calls, but two-digit years depend on the
 * current clock.
 */
#include "platform/cloud/AWSDates.h"

#include "platform/foundation/Clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace AWSDates {

namespace {

// Sunday stands first because httpDate() indexes this table with tm_wday. The names are fixed
// English, where those of strftime would follow the locale.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The years 1 to 9999: what the date forms can carry and what parses back.
constexpr double kFirstInstant = -62'135'596'800; // 0001-01-01 00:00:00 UTC
constexpr double kEndInstant = 253'402'300'800;   // 10000-01-01 00:00:00 UTC

// None for an instant outside the years 1 to 9999 (NaN and the infinities too).
std::optional<std::tm> utc(double time) {
    // The negated test also refuses NaN, for which every comparison is false. It must precede the
    // cast, since converting a double that time_t cannot hold is undefined.
    if (!(time >= kFirstInstant && time < kEndInstant)) return std::nullopt;
    // floor rather than truncation keeps instants before 1970 in their own second: -0.5 becomes
    // -1, that is 23:59:59 on 31 December 1969.
    std::time_t seconds = std::time_t(std::floor(time));
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Date parts as the text gives them, month counted from 1, time in the text's own zone. Scanner
// does not check the date and clock ranges; secondsSince1970() does.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    int offsetMinutes = 0; // east of UTC
};

// None for a date that does not exist ("31 Feb", hour 24, …).
std::optional<double> secondsSince1970(const Fields& f) {
    static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. The bracketed comparison adds 1 for a leap
    // February, so 29 Feb 2024 passes and 29 Feb 2023 does not.
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > daysInMonth[f.month - 1] + (f.month == 2 && isLeapYear(f.year)) || f.hour > 23 ||
        f.minute > 59 || f.second > 60) // 60: a leap second
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = f.year - 1900;
    fields.tm_mon = f.month - 1;
    fields.tm_mday = f.day;
    fields.tm_hour = f.hour;
    fields.tm_min = f.minute;
    fields.tm_sec = f.second;
    // timegm reads the fields as UTC, so the offset is taken away: 10:00 at +0200 is 08:00 UTC. A
    // second of 60 carries over: 23:59:60 becomes the next midnight.
    return double(timegm(&fields)) - f.offsetMinutes * 60.0 + f.fraction;
}

// Reads a date text from left to right; each step answers false when the text does not fit.
class Scanner {
  public:
    // Holds a view, so the text must outlive the scanner. A failed step does not put back what
    // earlier steps consumed.
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return text_.empty(); }

    bool literal(std::string_view expected) {
        if (!text_.starts_with(expected)) return false;
        text_.remove_prefix(expected.size());
        return true;
    }

    // One space or more.
    bool spaces() {
        std::size_t count = text_.find_first_not_of(' ');
        if (count == 0) return false;
        text_.remove_prefix(count == std::string_view::npos ? text_.size() : count);
        return true;
    }

    // Further digits stay for the next step: with 2 and 2, "123" reads 12 and leaves the 3. Even
    // when too few are found, they are consumed and value is overwritten.
    bool digits(std::size_t minCount, std::size_t maxCount, int& value) {
        std::size_t count = 0;
        value = 0;
        while (count < maxCount && count < text_.size() && text_[count] >= '0' && text_[count] <= '9')
            value = value * 10 + (text_[count++] - '0');
        text_.remove_prefix(count);
        return count >= minCount;
    }

    // The index of the name the text goes on with.
    template <std::size_t N> bool oneOf(const char* const (&names)[N], int& index) {
        for (std::size_t i = 0; i < N; ++i) {
            if (literal(names[i])) {
                index = int(i);
                return true;
            }
        }
        return false;
    }

    bool month(int& month) {
        if (!oneOf(kMonths, month)) return false;
        month += 1;
        return true;
    }

    bool time(Fields& f) {
        return digits(2, 2, f.hour) && literal(":") && digits(2, 2, f.minute) && literal(":") &&
               digits(2, 2, f.second);
    }

    // "GMT", "UTC" or an offset such as "+0000".
    bool zone(Fields& f) {
        if (literal("GMT") || literal("UTC")) return true;
        bool east = literal("+");
        if (!east && !literal("-")) return false;
        int hours = 0, minutes = 0;
        if (!digits(2, 2, hours) || !digits(2, 2, minutes) || hours > 23 || minutes > 59) return false;
        // "-0530" gives -330.
        f.offsetMinutes = (east ? 1 : -1) * (hours * 60 + minutes);
        return true;
    }

  private:
    std::string_view text_;
};

// A two-digit year is the latest one with those digits that lies no more than 50 years ahead.
int fullYear(int twoDigits) {
    // In 2024, 94 first gives 2094, which lies beyond 2074, and so becomes 1994; 30 stays 2030.
    const std::optional<std::tm> now = utc(Clock::now());
    int thisYear = now ? now->tm_year + 1900 : 2000;
    int year = thisYear / 100 * 100 + twoDigits;
    return year > thisYear + 50 ? year - 100 : year;
}

} // namespace

std::string amzDate(double time) {
    const std::tm t = utc(time).value_or(std::tm{});
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::optional<std::string> httpDate(double time) {
    const std::optional<std::tm> t = utc(time);
    if (!t) return std::nullopt;
    char text[48];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kWeekdays[t->tm_wday], t->tm_mday,
                  kMonths[t->tm_mon], t->tm_year + 1900, t->tm_hour, t->tm_min, t->tm_sec);
    return text;
}

// Each form gets a fresh Scanner and Fields, since a failed attempt leaves both half used. The
// weekday must be a known name but is not compared with the date.
std::optional<double> parseHttpDate(std::string_view text) {
    int weekday = 0;
    Fields f;
    {
        Scanner s(text); // "Sun, 06 Nov 1994 08:49:37 GMT"
        if (s.oneOf(kWeekdays, weekday) && s.literal(",") && s.spaces() && s.digits(1, 2, f.day) &&
            s.spaces() && s.month(f.month) && s.spaces() && s.digits(4, 4, f.year) && s.spaces() &&
            s.time(f) && s.spaces() && s.zone(f) && s.atEnd())
            return secondsSince1970(f);
    }
    f = {};
    {
        Scanner s(text); // "Sunday, 06-Nov-94 08:49:37 GMT"
        if (s.oneOf(kLongWeekdays, weekday) && s.literal(",") && s.spaces() && s.digits(2, 2, f.day) &&
            s.literal("-") && s.month(f.month) && s.literal("-") && s.digits(2, 2, f.year) && s.spaces() &&
            s.time(f) && s.spaces() && s.zone(f) && s.atEnd()) {
            f.year = fullYear(f.year);
            return secondsSince1970(f);
        }
    }
    f = {};
    Scanner s(text); // "Sun Nov  6 08:49:37 1994", always in UTC
    if (s.oneOf(kWeekdays, weekday) && s.spaces() && s.month(f.month) && s.spaces() &&
        s.digits(1, 2, f.day) && s.spaces() && s.time(f) && s.spaces() && s.digits(4, 4, f.year) && s.atEnd())
        return secondsSince1970(f);
    return std::nullopt;
}

std::optional<double> parseIso8601(std::string_view text) {
    Fields f;
    Scanner s(text); // "2024-01-05T09:30:00.123Z"
    if (!(s.digits(4, 4, f.year) && s.literal("-") && s.digits(2, 2, f.month) && s.literal("-") &&
          s.digits(2, 2, f.day) && s.literal("T") && s.time(f)))
        return std::nullopt;
    if (s.literal(".")) { // kept to the millisecond
        double fraction = 0, scale = 0.1;
        int digit = 0, count = 0;
        // Ends at the first character that is no digit. A tenth digit stays in the text and fails
        // the test for "Z". Rounding can carry: .9996 becomes a whole second.
        for (; count < 9 && s.digits(1, 1, digit); ++count, scale /= 10)
            fraction += digit * scale;
        if (count == 0) return std::nullopt;
        f.fraction = std::round(fraction * 1000) / 1000;
    }
    if (!s.literal("Z") || !s.atEnd()) return std::nullopt;
    return secondsSince1970(f);
}

} // namespace AWSDates
