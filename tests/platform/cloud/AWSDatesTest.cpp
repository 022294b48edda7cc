/*
 * Checks the conversion between seconds since 1970 and the date texts of HTTP headers, request
 * signing and ISO 8601. Formatting is compared with known texts, then at the limits of the years
 * that can be written, where the result must survive a round trip through the parser. Parsing runs
 * one table through both parsers, so a row also shows that a text meant for one is refused by the
 * other.
 */
#include "platform/cloud/AWSDates.h"

#include "platform/foundation/Clock.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(AWSDates, FormatsInUtcWithWholeSeconds) {
    // The fraction is cut off, not rounded: .75 past 09:29:59 stays at :59 and does not become
    // 09:30:00.
    EXPECT_EQ(AWSDates::httpDate(1'704'446'999.75), "Fri, 05 Jan 2024 09:29:59 GMT");
    EXPECT_EQ(AWSDates::amzDate(1'704'447'000), "20240105T093000Z");
}

// httpDate of NaN, infinity or 1e300 was undefined behaviour and sent a nonsense date, and the
// year 10000 did not parse back.
TEST(AWSDates, OnlyDatesThatParseBackAreFormatted) {
    // The last two values lie one second outside the range: 253402300800 is the start of year
    // 10000, and -62135596801 is the second before year 1 begins.
    for (const double bad :
         {std::nan(""), double(INFINITY), -double(INFINITY), 1e300, 253'402'300'800.0, -62'135'596'801.0}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(AWSDates::httpDate(bad), std::nullopt);
    }
    // Both ends of the range are included: the last second of 9999 and the first second of year 1.
    for (const double good : {253'402'300'799.0, -62'135'596'800.0, 0.0}) {
        SCOPED_TRACE(good);
        const std::optional<std::string> text = AWSDates::httpDate(good);
        // The text is dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(text);
        EXPECT_EQ(AWSDates::parseHttpDate(*text), good) << *text;
    }
}

TEST(AWSDates, ParsesEveryFormServersSendAndRefusesImpossibleDates) {
    Clock::setFixedNow(1'765'700'000); // December 2025: two-digit years reach up to 2075
    constexpr double kFriday = 1'704'446'999;
    struct Case {
        const char* text;
        std::optional<double> http, iso;
    };
    // A null optional means the parser must refuse the text. The row with +0100 gives the same
    // instant as the GMT rows, because 10:29:59 less one hour is 09:29:59. Digits after the
    // milliseconds are dropped: .123456 gives .123, while .1 means 100 milliseconds.
    const std::vector<Case> cases = {
        {"Fri, 05 Jan 2024 09:29:59 GMT", kFriday, std::nullopt},
        {"Friday, 05-Jan-24 09:29:59 GMT", kFriday, std::nullopt},
        {"Fri Jan  5 09:29:59 2024", kFriday, std::nullopt},
        {"Fri, 05 Jan 2024 09:29:59 +0000", kFriday, std::nullopt},
        {"Fri, 05 Jan 2024 09:29:59 UTC", kFriday, std::nullopt},
        {"Fri, 05 Jan 2024 10:29:59 +0100", kFriday, std::nullopt},
        {"Fri, 5 Jan 2024 09:29:59 GMT", kFriday, std::nullopt},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784'111'777, std::nullopt},
        {"Tuesday, 01-Jan-75 00:00:00 GMT", 3'313'526'400, std::nullopt},
        {"Thursday, 01-Jan-76 00:00:00 GMT", 189'302'400, std::nullopt},
        {"Thu, 29 Feb 2024 00:00:00 GMT", 1'709'164'800, std::nullopt},
        {"Wed, 31 Feb 2024 00:00:00 GMT", std::nullopt, std::nullopt},
        {"Wed, 29 Feb 2023 00:00:00 GMT", std::nullopt, std::nullopt},
        {"Fri, 05 Jan 2024 24:00:00 GMT", std::nullopt, std::nullopt},
        {"Fri, 05 Jan 2024 09:29:59 CET", std::nullopt, std::nullopt},
        {"Fri, 05 Jan 2024 09:29:59 GMT and more", std::nullopt, std::nullopt},
        {"Fri, 05 Foo 2024 09:29:59 GMT", std::nullopt, std::nullopt},
        {"2024-01-05T09:29:59.123Z", std::nullopt, kFriday + 0.123},
        {"2024-01-05T09:29:59.1Z", std::nullopt, kFriday + 0.1},
        {"2024-01-05T09:29:59.123456Z", std::nullopt, kFriday + 0.123},
        {"2024-01-05T09:29:59Z", std::nullopt, kFriday},
        {"2024-01-05T09:29:1e300Z", std::nullopt, std::nullopt},
        {"2024-01-05T09:29:nanZ", std::nullopt, std::nullopt},
        {"2024-01-05T09:29:infZ", std::nullopt, std::nullopt},
        {"2024-01-05T09:29:-1Z", std::nullopt, std::nullopt},
        {"2024-02-30T00:00:00Z", std::nullopt, std::nullopt},
        {"2024-01-05T09:29:59.Z", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AWSDates::parseHttpDate(c.text), c.http);
        auto iso = AWSDates::parseIso8601(c.text);
        ASSERT_EQ(iso.has_value(), c.iso.has_value());
        if (iso) {
            // The fractions have no exact binary form, hence the tolerance. It is still tight
            // enough to notice the .000456 that the parser must drop.
            EXPECT_NEAR(*iso, *c.iso, 1e-6);
        }
    }
    Clock::setFixedNow(std::nullopt);
}
