#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One moment of the widget's timeline: what the view shows from `date` on. Made by the Provider.
// In an entry of a running timer (`isActive`) `endDate` is present and not before `date`, and
// `intervalToEnd` is 0; otherwise `endDate` is absent and `intervalToEnd` is not negative.
struct SimpleEntry {
    double date = 0;                     // seconds since 1970: from when the host shows it
    std::optional<double> endDate;       // the end of the running interval; the view counts down to it
    std::int64_t intervalToEnd = 0;      // whole seconds still to go while the timer does not run
    std::int64_t duration = 0;           // whole seconds: the length of the interval shown
    bool isActive = false;               // the timer runs during this entry
    bool isRest = false;                 // the interval shown is a break
    std::int64_t appearance = 0;         // 0 follow the desktop, 1 light, 2 dark
    std::string taskTitle;               // empty: no title is shown
    std::int64_t completedIntervals = 0; // work intervals done today before this entry's interval
    std::int64_t targetIntervals = 0;    // the daily target

    bool operator==(const SimpleEntry&) const = default;
};
