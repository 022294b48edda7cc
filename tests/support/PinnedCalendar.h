#pragma once

#include "platform/foundation/Calendar.h"

#include <optional>
#include <string>

// Pins what it is given of the user's calendar (time zone, first weekday 1 = Sunday .. 7, locale)
// for its lifetime and returns those to the system's values afterwards.
class PinnedCalendar {
public:
    explicit PinnedCalendar(std::optional<std::string> zone, std::optional<int> firstWeekday = std::nullopt,
                            std::optional<std::string> locale = std::nullopt)
        : zone_(zone.has_value()), weekday_(firstWeekday.has_value()), locale_(locale.has_value()) {
        if (zone) Calendar::setTimeZoneOverride(*zone);
        if (firstWeekday) Calendar::setFirstWeekdayOverride(*firstWeekday);
        if (locale) Calendar::setLocaleOverride(*locale);
    }
    ~PinnedCalendar() {
        if (zone_) Calendar::setTimeZoneOverride(std::nullopt);
        if (weekday_) Calendar::setFirstWeekdayOverride(std::nullopt);
        if (locale_) Calendar::setLocaleOverride(std::nullopt);
    }
    PinnedCalendar(const PinnedCalendar&) = delete;
    PinnedCalendar& operator=(const PinnedCalendar&) = delete;

private:
    bool zone_, weekday_, locale_;
};
