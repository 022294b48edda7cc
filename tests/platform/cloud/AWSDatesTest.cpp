#include "AWSDates.h"

#include <gtest/gtest.h>

TEST(AWSDates, FormatsInUtcWithWholeSeconds) {
    EXPECT_EQ(AWSDates::httpDate(1'704'446'999.75), "Fri, 05 Jan 2024 09:29:59 GMT");
    EXPECT_EQ(AWSDates::amzDate(1'704'447'000), "20240105T093000Z");
}

TEST(AWSDates, ParsesWhatServersSend) {
    struct Case {
        const char* text;
        std::optional<double> http, iso;
    };
    const std::vector<Case> cases = {
        {"Fri, 05 Jan 2024 09:29:59 GMT", 1'704'446'999.0, std::nullopt},
        {"2024-01-05T09:29:59.123Z", std::nullopt, 1'704'446'999.123},
        {"2024-01-05T09:29:59Z", std::nullopt, 1'704'446'999.0},
        {"Fri, 05 Foo 2024 09:29:59 GMT", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AWSDates::parseHttpDate(c.text), c.http);
        auto iso = AWSDates::parseIso8601(c.text);
        ASSERT_EQ(iso.has_value(), c.iso.has_value());
        if (iso) {
            EXPECT_DOUBLE_EQ(*iso, *c.iso);
        }
    }
}
