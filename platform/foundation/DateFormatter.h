#pragma once

#include <memory>
#include <string>

class Calendar;

// One date format of a calendar (its zone and locale), made once and used for many dates: making
// a format per date is slow for long lists. Gives the same text as Calendar::format.
class DateFormatter {
  public:
    DateFormatter(const Calendar& calendar, const std::string& pattern);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // Empty for a pattern the locale cannot use.
    std::string format(double secondsSince1970) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
