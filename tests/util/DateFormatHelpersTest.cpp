/*
 * Checks the date patterns, the Russian language check and the character filter against fixed
 * expected texts. The first three tests choose a locale through the override in Calendar, while
 * the plural test clears that override and varies environment variables instead. The override
 * outlives a single test body, so the fixture resets it after each test.
 */
#include "util/DateFormatHelpers.h"

#include "platform/foundation/Calendar.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace DateFormatHelpers;

namespace {

class DateFormatHelpersTest : public ::testing::Test {
  protected:
    // Runs after a failed expectation too, so the last locale of a table never leaks into the next
    // test.
    void TearDown() override { Calendar::setLocaleOverride(std::nullopt); }
};

// Removing a field takes its separator along: "y/MM/dd" loses the leading slash with the year, and
// "d/M/y G" loses everything after "d/M".
TEST_F(DateFormatHelpersTest, DayMonthPatternDropsYearEraAndEdgeSeparators) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    // The short patterns: "M/d/yy", "dd.MM.yy", "y/MM/dd", "y-MM-dd", "dd/MM/y", "d/M/y G" (Buddhist era).
    const Case cases[] = {{"en_US", "M/d"},
                          {"de_DE", "dd.MM"},
                          {"ja_JP", "MM/dd"},
                          {"sv_SE", "MM-dd"},
                          {"en_GB", "dd/MM"},
                          {"th_TH@calendar=buddhist", "d/M"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Calendar::setLocaleOverride(c.locale);
        EXPECT_EQ(formatDayMonthWithoutYear(), c.expected);
    }
}

TEST_F(DateFormatHelpersTest, AxisPatternsFormatInTheUsersLocale) {
    PinnedCalendar pinned("UTC", std::nullopt, "en_US");
    const auto calendar = Calendar::current();
    // 1700000000 is 14 November 2023, 22:13:20 in UTC. The zone is pinned because two hours
    // further east the day would already be the 15th. Despite its name, weekOfMonth() gives a day
    // and month.
    EXPECT_EQ(calendar->format(1700000000, weekOfMonth()), "14 Nov");
    EXPECT_EQ(calendar->format(1700000000, monthOfYear()), "Nov 23");
}

TEST_F(DateFormatHelpersTest, RussianLanguageCheck) {
    for (const char* locale : {"ru_RU", "ru", "ru_UA"}) {
        Calendar::setLocaleOverride(locale);
        EXPECT_TRUE(ruLang()) << locale;
    }
    // Three-letter languages that merely hold "ru" are not Russian.
    for (const char* locale : {"en_US", "de_DE", "fr_RU", "rue_UA", "kru_IN", "run_BI"}) {
        Calendar::setLocaleOverride(locale);
        EXPECT_FALSE(ruLang()) << locale;
    }
}

// Russian plurals followed the formats' locale: with LANG=en_US and LC_TIME=ru_RU the English
// texts said "25 минут".
TEST_F(DateFormatHelpersTest, RussianPluralsFollowTheLanguageOfTextsNotTheFormats) {
    struct Case {
        const char* time;
        const char* messages;
        bool russian;
    } cases[] = {
        {"ru_RU.UTF-8", nullptr, false},
        {"ru_RU.UTF-8", "en_GB.UTF-8", false},
        {"en_US.UTF-8", "ru_RU.UTF-8", true},
    };
    // LC_ALL outranks both LC_MESSAGES and LANG, so it is unset here. LANG supplies English when a
    // case has no LC_MESSAGES.
    ScopedEnvironment all("LC_ALL", std::nullopt), lang("LANG", "en_US.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " / " + (c.messages ? c.messages : "none"));
        ScopedEnvironment time("LC_TIME", c.time);
        ScopedEnvironment messages("LC_MESSAGES",
                                   c.messages ? std::optional<std::string>(c.messages) : std::nullopt);
        // An override would hide the environment that this test varies.
        Calendar::setLocaleOverride(std::nullopt);
        EXPECT_EQ(ruLang(), c.russian);
    }
}

TEST_F(DateFormatHelpersTest, KeepsOnlySupportedCharacters) {
    // An accented letter is two bytes but one supported character, so it is kept whole. Kept
    // characters stay in order and may repeat.
    EXPECT_EQ(deleteUnsupportedCharactersFromStringSupportedCharacters("d.M/y \xC3\xA9t\xC3\xA9",
                                                                       {"d", "M", "\xC3\xA9"}),
              "dM\xC3\xA9\xC3\xA9");
    EXPECT_EQ(deleteUnsupportedCharactersFromStringSupportedCharacters("abc", {}), "");
}

} // namespace
