#include "AWSDates.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace AWSDates {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm utc(double time) {
    std::time_t seconds = std::time_t(std::floor(time));
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

std::optional<double> fromFields(std::tm fields, double fraction) {
    if (fields.tm_mon < 0 || fields.tm_mon > 11 || fields.tm_mday < 1 || fields.tm_mday > 31 ||
        fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 60)
        return std::nullopt;
    return double(timegm(&fields)) + fraction;
}

} // namespace

std::string amzDate(double time) {
    std::tm t = utc(time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string httpDate(double time) {
    std::tm t = utc(time);
    char text[48];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kWeekdays[t.tm_wday], t.tm_mday,
                  kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::optional<double> parseHttpDate(std::string_view text) {
    std::string copy(text);
    char weekday[4] = {}, month[4] = {};
    std::tm fields{};
    int consumed = 0;
    if (std::sscanf(copy.c_str(), "%3s, %d %3s %d %d:%d:%d GMT%n", weekday, &fields.tm_mday, month,
                    &fields.tm_year, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 7 ||
        consumed == 0)
        return std::nullopt;
    fields.tm_mon = -1;
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(month, kMonths[i]) == 0) fields.tm_mon = i;
    }
    fields.tm_year -= 1900;
    return fromFields(fields, 0);
}

std::optional<double> parseIso8601(std::string_view text) {
    std::string copy(text);
    std::tm fields{};
    double seconds = 0;
    int consumed = 0;
    if (std::sscanf(copy.c_str(), "%d-%d-%dT%d:%d:%lfZ%n", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &seconds, &consumed) != 6 ||
        consumed == 0 || seconds < 0)
        return std::nullopt;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_sec = int(seconds);
    double milliseconds = std::round((seconds - fields.tm_sec) * 1000);
    return fromFields(fields, milliseconds / 1000);
}

} // namespace AWSDates
