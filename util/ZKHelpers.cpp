/*
 * Converts values, dates, durations and amounts to and from text, and answers questions about the
 * app, the system and the user's languages. valueToString and stringToValue are counterparts:
 * their dates pass through dateToString and stringToDate, which share one default pattern. Numbers
 * in values are converted without regard to the locale, while currency amounts follow a locale and
 * worded durations go through the bundle's translations.
 */
#include "util/ZKHelpers.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "util/NetworkInterfaces.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sys/utsname.h>
#include <vector>

namespace {

// Used for both writing and reading, so text written with an earlier pattern may no longer parse
// after a change here.
const char* const kDefaultDateFormat = "yyyy-MM-dd HH:mm:ss ZZZ";

// A whole decimal number ("-12", "1.5", "2e3"); integers stay integers while they fit.
std::optional<Value> parseNumber(std::string_view text) {
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
        return std::nullopt; // also keeps out "inf" and "nan"
    const char* begin = text.data();
    const char* end = begin + text.size();
    // A dot or exponent selects the floating-point path, so "2e3" becomes the real number 2000
    // although it is whole.
    if (text.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t integer = 0;
        const auto [stop, error] = std::from_chars(begin, end, integer);
        // The whole text must be consumed, so "12abc" is refused. An integer too large for 64
        // bits, such as "9223372036854775808", falls through and is kept as a double, with a
        // double's precision.
        if (error == std::errc() && stop == end) return Value(integer);
    }
    double real = 0;
    const auto [stop, error] = std::from_chars(begin, end, real);
    if (error != std::errc() || stop != end || !std::isfinite(real)) return std::nullopt;
    return Value(real);
}

// The shortest text that reads back as the same double.
std::string realToString(double value) {
    // The shortest form of a double needs at most 24 characters. to_chars writes no terminating
    // zero, hence the string built from the range.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The integer value of a text: leading white space, a sign, then digits up to the
// first other character; 0 when there are none.
std::int64_t leadingInteger(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) return 0;
    text.remove_prefix(start);
    // from_chars accepts a minus sign but not a plus sign.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Numbers out of range stop at the nearest limit instead of counting as 0. This error implies
    // that digits were read, so `text[0]` exists.
    if (error == std::errc::result_out_of_range)
        return text[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
    return error == std::errc() ? value : 0;
}

// "%02d"-style zero-padded text of a whole number.
std::string twoDigits(long long value) {
    // The longest 64-bit number takes 20 characters with its sign, plus the terminating zero. Two
    // is only the minimum width: 100 gives "100".
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", value);
    return buffer;
}

// The localized format with each "%d" replaced by the next number. Translations are never handed
// to printf, so a mistaken one cannot read past the arguments.
std::string localizedWithNumbers(const std::string& format, std::initializer_list<long long> numbers) {
    const std::string localized = Bundle::main().localizedString(format);
    std::string out;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < localized.size(); ++i) {
        // Each match also skips the "d". "%dm %ds" with 2 and 5 gives "2m 5s"; a "%d" left over
        // after the last number is copied as it stands.
        if (localized[i] == '%' && i + 1 < localized.size() && localized[i + 1] == 'd' &&
            next != numbers.end()) {
            out += std::to_string(*next++);
            ++i;
        } else if (localized[i] == '%' && i + 1 < localized.size() && localized[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += localized[i];
        }
    }
    return out;
}

} // namespace

std::optional<std::string> valueToString(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Bool:
    case Value::Kind::Int:
        return std::to_string(value.toInt64());
    case Value::Kind::UInt:
        return std::to_string(value.toUInt64());
    case Value::Kind::Real:
        return realToString(value.toDouble());
    case Value::Kind::Text:
        return value.text();
    case Value::Kind::Date:
        return dateToString(value.dateValue());
    default:
        return std::nullopt;
    }
}

Value stringToValue(const std::optional<std::string>& text, Value::Kind kind) {
    if (!text) return {};
    switch (kind) {
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::UInt:
    case Value::Kind::Real:
        // The text decides the number's form, not the requested kind: "12" read as Real still
        // gives an integer value. Text that is not a number gives an empty value.
        return parseNumber(*text).value_or(Value());
    case Value::Kind::Text:
        return *text;
    case Value::Kind::Date: {
        const auto date = stringToDate(text);
        return date ? Value::date(*date) : Value();
    }
    default:
        return {};
    }
}

std::optional<std::string> dateToString(std::optional<double> date) {
    return dateToStringWithFormat(date, std::nullopt);
}

std::optional<std::string> dateToStringWithFormat(std::optional<double> date,
                                                  const std::optional<std::string>& format) {
    if (!date) return std::nullopt;
    return Calendar::current()->format(*date, format.value_or(kDefaultDateFormat));
}

std::optional<double> stringToDate(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return Calendar::current()->parse(*text, kDefaultDateFormat);
}

std::string dateToStringInFullFormat(double date) {
    const auto calendar = Calendar::current();
    return calendar->format(date, calendar->stylePattern(DateStyle::Long, DateStyle::None));
}

std::string durationToString(const std::optional<std::string>& format, double seconds) {
    // Stored durations are outside input: NaN counts as 0 and absurd lengths are capped, so the
    // whole-number conversions below stay defined.
    const double s = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, 1e15);
    // 3725 seconds give 1 hour with 125 left, then 2 minutes and 5 seconds. That makes `hm`
    // "01:02", `ms` "02:05" and `hms` "01:02:05". Fractions of a second are cut off, not rounded.
    const long long hours = static_cast<long long>(s / 3600);
    const double rest = s - 3600.0 * double(hours);
    const long long minutes = static_cast<long long>(rest / 60);
    const long long secs = static_cast<long long>(rest - 60.0 * double(minutes));
    const std::string hm = twoDigits(hours) + ":" + twoDigits(minutes);
    const std::string ms = twoDigits(minutes) + ":" + twoDigits(secs);
    const std::string hms = hm + ":" + twoDigits(secs);
    if (!format) return hms;
    if (*format == "hms") {
        // Only the two largest useful units are worded: before translation, 45 seconds give "45
        // sec", 125 give "2m 5s" and 3725 give "1h 2m".
        if (hours == 0 && minutes == 0) return localizedWithNumbers("%d sec", {secs});
        if (hours > 0) return localizedWithNumbers("%dh %dm", {hours, minutes});
        return localizedWithNumbers("%dm %ds", {minutes, secs});
    }
    if (*format == "[:]") return hm;
    if (*format == "hm|ms") return hours > 0 ? hm : ms;
    // The hours are left out here, not carried into the minutes: 3725 seconds give "02:05".
    if (*format == "m|s") return ms;
    if (*format == "[:::]") return hms;
    // An unknown format shows the hours only when there are some.
    return hours > 0 ? hms : ms;
}

std::set<std::size_t> indexArrayToIndexSet(const Value::Array& array) {
    std::set<std::size_t> indexes;
    for (const Value& element : array) {
        std::int64_t index;
        if (element.isNumber())
            index = element.toInt64();
        else if (element.isText())
            index = leadingInteger(element.text());
        else
            continue;
        // Negative numbers are skipped, since the unsigned conversion would turn -1 into a huge
        // index. Duplicates merge in the set, and text without leading digits counts as index 0.
        if (index >= 0) indexes.insert(std::size_t(index));
    }
    return indexes;
}

double distanceBetweenPoints(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

std::string appName() {
    return Bundle::main().appName();
}

std::string appVersion() {
    return Bundle::main().versionString();
}

bool isAgentApp() {
    return Bundle::main().infoDictionary()["LSUIElement"].toBool();
}

std::string osVersion() {
    utsname system{};
    int major = 0, minor = 0;
    // Only the first two numbers of the kernel release are read: "6.8.0" gives "06.08". Whatever
    // cannot be read stays 0, so a failed call gives "00.00".
    if (uname(&system) == 0) std::sscanf(system.release, "%d.%d", &major, &minor);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d", major, minor);
    return buffer;
}

std::string osName() {
    return "OS X";
}

std::string deviceName() {
    utsname system{};
    // The hardware name, such as "x86_64"; empty when the call fails.
    return uname(&system) == 0 ? system.machine : "";
}

std::string getIPAddress() {
    return preferredIPAddress(ipv4InterfaceAddresses());
}

std::string currencyString(bool withCents, const std::optional<std::string>& locale, double amount) {
    // Without an explicit locale the current calendar's locale decides the symbol, its place and
    // the separators.
    const icu::Locale where(locale ? locale->c_str() : Calendar::current()->localeId().c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(where, status));
    if (U_FAILURE(status) || !format) return {};
    format->setGroupingUsed(true);
    // Setting the minimum and maximum alike overrides the currency's own number of decimals.
    // Without cents the amount is rounded, so 12.6 shows as 13.
    const int digits = withCents ? 2 : 0;
    format->setMinimumFractionDigits(digits);
    format->setMaximumFractionDigits(digits);
    icu::UnicodeString text;
    format->format(amount, text);
    std::string out;
    return text.toUTF8String(out);
}

bool isEnterUsingForCharactersSelection() {
    std::vector<std::string> languages;
    // LANGUAGE holds a colon-separated list of preferred languages and may be unset.
    const char* list = std::getenv("LANGUAGE");
    for (std::string_view rest = list ? list : ""; !rest.empty();) {
        // When no colon is left, the minimum turns npos into the remaining length, so the last
        // entry runs to the end. Empty entries are skipped: "ja::en" gives "ja" and "en".
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        if (colon > 0) languages.emplace_back(rest.substr(0, colon));
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    // The messages locale is checked as well, so there is a candidate even without the variable.
    // One match anywhere in the list is enough, whatever its position.
    languages.push_back(Calendar::messagesLocaleId());
    return std::any_of(languages.begin(), languages.end(), [](const std::string& id) {
        icu::Locale locale = icu::Locale::createCanonical(id.c_str());
        UErrorCode status = U_ZERO_ERROR;
        // Language ids often carry no script. This fills in the likely one, so "zh_TW" gets Hant
        // and "zh_CN" gets Hans before the comparison below.
        locale.addLikelySubtags(status);
        if (U_FAILURE(status) || locale.isBogus()) return false;
        const std::string_view language = locale.getLanguage(), script = locale.getScript();
        return language == "ja" || (language == "zh" && (script == "Hans" || script == "Hant"));
    });
}
