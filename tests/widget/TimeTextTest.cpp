/*
 * Checks the text drawn for an entry's time. An entry that is not running, or has no end date,
 * shows its stored interval; a running one shows the time from the given moment to its end.
 */
#include "widget/TimeText.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// 3725 s is 1 h, 2 min and 5 s: minutes get a leading zero only after hours. Negative values give
// 0:00, including the lowest 64-bit one, which has no positive counterpart to negate to.
TEST(TimeText, StaticTextIsPositionalWithHoursOnlyWhenThereAreAny) {
    const std::pair<std::int64_t, const char*> cases[] = {{1500, "25:00"},
                                                          {59, "0:59"},
                                                          {3725, "1:02:05"},
                                                          {3600, "1:00:00"},
                                                          {0, "0:00"},
                                                          {-5, "0:00"},
                                                          {std::numeric_limits<std::int64_t>::min(), "0:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimeText::positional(seconds), text) << seconds;
    SimpleEntry idle;
    idle.intervalToEnd = 1500;
    idle.endDate = 100; // ignored while not running
    EXPECT_EQ(TimeText::forEntry(idle, 0), "25:00");
}

// A running entry drawn past its end once counted on from the end instead of stopping at 0:00.
TEST(TimeText, ARunningEntryCountsDownInWholeSecondsRoundedUpAndStopsAtZero) {
    SimpleEntry running;
    running.isActive = true;
    running.endDate = 1000.0;
    // At 400.5 there are 599.5 s left, rounded up to 600, or 10:00. At 999.2 the last 0.8 s still
    // read 0:01.
    const std::pair<double, const char*> cases[] = {{400, "10:00"},  {400.5, "10:00"}, {401, "9:59"},
                                                    {999.2, "0:01"}, {1000, "0:00"},   {1300, "0:00"}};
    for (const auto& [now, text] : cases)
        EXPECT_EQ(TimeText::forEntry(running, now), text) << now;
    running.endDate.reset();
    running.intervalToEnd = 59;
    EXPECT_EQ(TimeText::forEntry(running, 0), "0:59") << "no end: the static text";
}

} // namespace
