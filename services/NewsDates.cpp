/*
 * Converts between date texts and seconds since 1970 through the current calendar; both directions
 * share one pattern and locale, and fractions of a second are not written.
 */
#include "services/NewsDates.h"

#include "platform/foundation/Calendar.h"

namespace NewsDates {

namespace {
constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kLocale = "en_US_POSIX";
} // namespace

std::optional<double> parse(const std::string& text) {
    return Calendar::current()->parse(text, kPattern, kLocale);
}

std::string format(double secondsSince1970) {
    return Calendar::current()->format(secondsSince1970, kPattern, kLocale);
}

} // namespace NewsDates
