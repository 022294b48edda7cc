/*
 * Builds one ICU format in the constructor and reuses it for each date; when ICU rejects the
 * pattern the pointer stays null, and formatting then gives empty text.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(const Calendar& calendar, const std::string& pattern)
    : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                          icu::Locale(calendar.localeId().c_str()), status);
    if (U_FAILURE(status)) return;
    // getCalendar returns a pointer the format still owns, so a clone is changed instead. The
    // adopt calls hand the zone to the clone and the clone to the format, so nothing is deleted
    // here.
    icu::Calendar* own = format->getCalendar()->clone();
    own->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZoneId())));
    own->setFirstDayOfWeek(UCalendarDaysOfWeek(calendar.firstWeekday()));
    format->adoptCalendar(own);
    impl_->format = std::move(format);
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::format(double secondsSince1970) const {
    if (!impl_->format) return {};
    icu::UnicodeString out;
    // ICU counts milliseconds since 1970: 1.5 seconds goes in as 1500.
    impl_->format->format(secondsSince1970 * 1000.0, out);
    std::string text;
    return out.toUTF8String(text);
}
