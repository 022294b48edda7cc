#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>

// Stateless conversions and queries every subsystem calls. Dates are seconds since 1970; a nil
// argument is an empty optional and never an error.

// A number's decimal text, a text as it is, a date by dateToString; none for other kinds.
std::optional<std::string> valueToString(const Value& value);
// The text as a value of the wanted kind: a number (any number kind; "0" and "1" are integers,
// other texts must be a whole decimal number), the text itself, or a date by stringToDate. None
// for no text, for text that does not convert and for other kinds.
Value stringToValue(const std::optional<std::string>& text, Value::Kind kind);

// The date as "yyyy-MM-dd HH:mm:ss ZZZ" in the user's locale and time zone.
std::optional<std::string> dateToString(std::optional<double> date);
// The date in an ICU pattern (the format above for none), in the user's locale and time zone.
std::optional<std::string> dateToStringWithFormat(std::optional<double> date,
                                                  const std::optional<std::string>& format);
// A date from "yyyy-MM-dd HH:mm:ss ZZZ" text; none for empty text or text that does not parse.
std::optional<double> stringToDate(const std::optional<std::string>& text);
// The date in the user's locale's long date style, without the time.
std::string dateToStringInFullFormat(double date);

// A duration (negative counts as 0) in a named layout: none gives "01:02:05"; "hms" gives
// "1h 2m", "2m 5s" or "45 sec" (localized); "[:]" hours and minutes; "hm|ms" hours and minutes
// when there are hours, else minutes and seconds; "m|s" minutes and seconds; "[:::]" all three;
// any other name all three when there are hours, else minutes and seconds.
std::string durationToString(const std::optional<std::string>& format, double seconds);

// The amount in the locale's currency style with grouping (the user's locale for none), with
// exactly two fraction digits when withCents, none otherwise.
std::string currencyString(bool withCents, const std::optional<std::string>& locale, double amount);

// The integer value of every number or text element; elements of other kinds and negative
// values are no index and are left out.
std::set<std::size_t> indexArrayToIndexSet(const Value::Array& array);

double distanceBetweenPoints(double x1, double y1, double x2, double y2);

// Whether one of the user's preferred languages (the list in LANGUAGE, then the locale of the
// user's texts) is Japanese or Chinese in either script, whose input methods pick characters
// with Enter.
bool isEnterUsingForCharactersSelection();

// Values of the main bundle's information dictionary.
std::string appName();    // "CFBundleName"
std::string appVersion(); // "CFBundleShortVersionString"
bool isAgentApp();        // "LSUIElement"; false when absent

// The kernel's major and minor version as "%02d.%02d" ("06.01").
std::string osVersion();
// The system's name as the account service and usage reports know it.
std::string osName();
// The machine hardware name ("x86_64").
std::string deviceName();
// The IPv4 address of "en0", else of "pdp_ip0", else "0.0.0.0".
std::string getIPAddress();
