/*
 * Checks the conversions between durations, values, dates, currency amounts and their texts, along
 * with index sets, system queries, the input language check and the choice of a network address.
 * Most results depend on time zone or locale, so the fixture pins both, and the language test pins
 * its own for each case. Text that cannot be converted gives an empty Value or nullopt, never a
 * partial result, except in the index set, which reads leading digits.
 */
#include "util/ZKHelpers.h"

#include "platform/foundation/Calendar.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "util/NetworkInterfaces.h"
#include "util/StringHelpers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class ZKHelpers : public ::testing::Test {
  protected:
    // Berlin has a different offset in winter and summer, which the date tests need.
    PinnedCalendar pinned{"Europe/Berlin", std::nullopt, "en_US"};
};

TEST_F(ZKHelpers, DurationsInEveryLayout) {
    struct Case {
        std::optional<std::string> format;
        double seconds;
        const char* expected;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. "hms" and "hm|ms" show the two largest
    // units, moving to minutes and seconds below an hour, and an unknown format omits hours when
    // they are zero. Fractions are cut off, so 59.99 gives 59. Negative values and NaN count as 0,
    // and 1e300 is limited to 10^15 seconds, which is 277777777777:46:40.
    const Case cases[] = {
        {std::nullopt, 3725, "01:02:05"},
        {"hms", 3725, "1h 2m"},
        {"[:]", 3725, "01:02"},
        {"hm|ms", 3725, "01:02"},
        {"m|s", 3725, "02:05"}, // whole hours are not shown
        {"[:::]", 3725, "01:02:05"},
        {"other", 3725, "01:02:05"},
        {"hms", 125, "2m 5s"},
        {"hms", 45, "45 sec"},
        {"hms", 0, "0 sec"},
        {"hm|ms", 125, "02:05"},
        {"[:::]", 59, "00:00:59"},
        {"other", 59, "00:59"},
        {std::nullopt, 59.99, "00:00:59"},
        {std::nullopt, 360000, "100:00:00"},
        {std::nullopt, -10, "00:00:00"},
        // Stored durations are outside input: no undefined conversion for NaN or huge values.
        {std::nullopt, NAN, "00:00:00"},
        {std::nullopt, -INFINITY, "00:00:00"},
        {std::nullopt, 1e300, "277777777777:46:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.value_or("nil") + " / " + std::to_string(c.seconds));
        EXPECT_EQ(durationToString(c.format, c.seconds), c.expected);
    }
}

TEST_F(ZKHelpers, ValuesFromText) {
    using K = Value::Kind;
    struct Case {
        std::optional<std::string> text;
        K kind;
        Value expected;
        K expectedKind;
    };
    // Among the number kinds the text decides the result: "1" asked for as Bool is Int, and "1.5"
    // asked for as Int is Real. The whole text must be a finite number, so spaces, units and group
    // commas fail. Twenty nines exceed 64 bits and become Real, while 1e999 exceeds a double and
    // gives nothing.
    const Case cases[] = {
        {"1", K::Int, Value(1), K::Int},
        {"0", K::Real, Value(0), K::Int},
        {"1", K::Bool, Value(1), K::Int},
        {"1.5", K::Int, Value(1.5), K::Real},
        {"-12", K::Int, Value(-12), K::Int},
        {"2e3", K::Int, Value(2000.0), K::Real},
        {".5", K::Real, Value(0.5), K::Real},
        {"99999999999999999999", K::Int, Value(1e20), K::Real},
        {"x", K::Int, Value(), K::None},
        {"", K::Int, Value(), K::None},
        {" 5", K::Int, Value(), K::None},
        {"5 min", K::Int, Value(), K::None},
        {"1,000", K::Int, Value(), K::None},
        {"+5", K::Int, Value(), K::None},
        {"inf", K::Real, Value(), K::None},
        {"nan", K::Real, Value(), K::None},
        {"1e999", K::Real, Value(), K::None},
        {std::nullopt, K::Int, Value(), K::None},
        {"abc", K::Text, Value("abc"), K::Text},
        {"2023-11-14 23:13:20 +0100", K::Date, Value::date(1700000000), K::Date},
        {"yesterday", K::Date, Value(), K::None},
        {"1", K::Array, Value(), K::None},
        {"1", K::None, Value(), K::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("nil"));
        const Value value = stringToValue(c.text, c.kind);
        EXPECT_EQ(value, c.expected);
        // Tested apart from the value, so the right number under the wrong kind still fails.
        EXPECT_EQ(value.kind(), c.expectedKind);
    }
}

TEST_F(ZKHelpers, ValuesToText) {
    EXPECT_EQ(valueToString(Value(5)), "5");
    EXPECT_EQ(valueToString(Value(-5)), "-5");
    // This is 2^64 - 1, beyond the signed range, so unsigned values need their own path to text.
    EXPECT_EQ(valueToString(Value(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(valueToString(Value(1.5)), "1.5");
    // The fraction is dropped when it is zero, so this text reads back as Int rather than Real.
    EXPECT_EQ(valueToString(Value(3.0)), "3");
    EXPECT_EQ(valueToString(Value(0.1)), "0.1");
    EXPECT_EQ(valueToString(Value(true)), "1");
    EXPECT_EQ(valueToString(Value("text")), "text");
    EXPECT_EQ(valueToString(Value::date(1700000000)), "2023-11-14 23:13:20 +0100");
    EXPECT_EQ(valueToString(Value()), std::nullopt);
    EXPECT_EQ(valueToString(Value(Value::Array{Value(1)})), std::nullopt);
}

TEST_F(ZKHelpers, DatesToTextAndBack) {
    EXPECT_EQ(dateToString(std::nullopt), std::nullopt);
    // The instant is 22:13:20 in UTC, and Berlin is one hour ahead in November.
    EXPECT_EQ(dateToStringWithFormat(1700000000, "yyyy/MM/dd HH:mm"), "2023/11/14 23:13");
    EXPECT_EQ(dateToStringWithFormat(1700000000, std::nullopt), "2023-11-14 23:13:20 +0100");
    // Summer time gives another offset, and the text still reads back.
    const double summer = 1690000000;
    EXPECT_EQ(dateToString(summer), "2023-07-22 06:26:40 +0200");
    // The offset is part of the text, so reading it back gives the same instant in summer and
    // winter.
    EXPECT_EQ(stringToDate(dateToString(summer)), summer);
    EXPECT_EQ(stringToDate(""), std::nullopt);
    EXPECT_EQ(stringToDate(std::nullopt), std::nullopt);
    // A date without time and offset does not name an instant.
    EXPECT_EQ(stringToDate("2023-11-14"), std::nullopt);
    EXPECT_EQ(dateToStringInFullFormat(1700000000), "November 14, 2023");
}

TEST_F(ZKHelpers, IndexSetTakesIntegerValues) {
    // Real values lose their fraction, and text is read up to its first unsuitable character after
    // leading spaces, so 2.7 gives 2 and " 4 apples" gives 4. The text "3" and the number 3 become
    // one entry.
    const Value::Array array{Value(1),   Value("3"), Value(2.7),  Value(" 4 apples"),
                             Value("x"), Value(-1),  Value("-2"), Value(Value::Array{}),
                             Value(3)};
    // "x" has the integer value 0; negative values and containers are no index.
    EXPECT_EQ(indexArrayToIndexSet(array), (std::set<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(indexArrayToIndexSet({}).empty());
}

TEST_F(ZKHelpers, SystemQueries) {
    // Both parts need at least two digits: "06.01" would pass and "6.1" would not.
    EXPECT_TRUE(StringHelpers::stringContainSubstring(osVersion(), "^[0-9]{2,}\\.[0-9]{2,}$")) << osVersion();
    EXPECT_FALSE(deviceName().empty());
    // The sides are 3 and 4, so the distance is the root of 9 + 16.
    EXPECT_DOUBLE_EQ(distanceBetweenPoints(1, 1, 4, 5), 5);
}

// LANGUAGE is a colon-separated list in which one Japanese or Chinese entry is enough, even after
// another language. Empty entries are skipped, and without the variable the locale decides. Korean
// does not count.
TEST(ZKHelpersLanguages, EnterPicksCharactersForJapaneseAndChineseOnly) {
    struct Case {
        const char* locale;
        std::optional<std::string> languages;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"en_US", std::nullopt, false},  {"ja_JP", std::nullopt, true},   {"zh_CN", std::nullopt, true},
        {"zh_TW", std::nullopt, true},   {"zh", std::nullopt, true},      {"ko_KR", std::nullopt, false},
        {"en_US", "de:ja", true},        {"en_US", "de::fr_FR", false},   {"en_US", "zh_HK", true},
        {"en_US", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.languages.value_or("-"));
        PinnedCalendar pinned(std::nullopt, std::nullopt, c.locale);
        ScopedEnvironment languages("LANGUAGE", c.languages);
        EXPECT_EQ(isEnterUsingForCharactersSelection(), c.expected);
    }
}

TEST(NetworkInterfaces, PreferredAddressIsLastEn0ThenLastCellular) {
    EXPECT_EQ(preferredIPAddress({}), "0.0.0.0");
    EXPECT_EQ(preferredIPAddress({{"lo", "127.0.0.1", true}, {"eth0", "10.0.0.2", false}}), "0.0.0.0");
    EXPECT_EQ(preferredIPAddress({{"pdp_ip0", "10.1.0.1"}, {"pdp_ip0", "10.1.0.2"}}), "10.1.0.2");
    EXPECT_EQ(preferredIPAddress({{"en0", "192.168.0.3"}, {"pdp_ip0", "10.1.0.1"}, {"en0", "192.168.0.4"}}),
              "192.168.0.4");
}

} // namespace

// Without a locale the fixture's en_US applies. The amount 1234.5 lies halfway between two whole
// numbers and goes to the even 1,234, where rounding half up would give 1,235. German swaps the
// two separators and puts the euro sign last, after a no-break space.
TEST_F(ZKHelpers, CurrencyGroupsAndRoundsInTheGivenOrUserLocale) {
    struct Case {
        bool withCents;
        std::optional<std::string> locale;
        double amount;
        std::string expected;
    } cases[] = {
        {true, "en_US", 1234.5, "$1,234.50"},
        {false, "en_US", 1234.5, "$1,234"},
        {true, std::nullopt, 1234567.891, "$1,234,567.89"},
        {true, "de_DE", 1234.5, "1.234,50\u00a0\u20ac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(currencyString(c.withCents, c.locale, c.amount), c.expected);
    }
}
