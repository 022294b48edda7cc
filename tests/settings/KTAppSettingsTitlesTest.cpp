/*
 * Checks the unit words KTAppSettings puts after numbers, with three forms in Russian and two in
 * English. The language follows the current locale, which ScopedLocale overrides until its block
 * ends, so titles have to be asked for inside that block. Combo titles come from a small resource
 * made by the test, custom titles from a given number or from the property's present value.
 */
#include "settings/KTAppSettings.h"
#include "tests/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(KTAppSettingsTitles, RussianUnitWords) {
    // The last digit picks the word unless the last two digits are 11 to 14: 21 gives "интервал",
    // but 111 gives "интервалов". The sign does not count, so -1 reads like 1.
    struct Case {
        std::int64_t n;
        const char* interval;
        const char* minute;
    };
    // 11-14 take the many-form; they once got "минута" and "минуты".
    const std::vector<Case> table = {
        {0, "интервалов", "минут"},   {1, "интервал", "минута"},   {2, "интервала", "минуты"},
        {4, "интервала", "минуты"},   {5, "интервалов", "минут"},  {11, "интервалов", "минут"},
        {12, "интервалов", "минут"},  {14, "интервалов", "минут"}, {21, "интервал", "минута"},
        {22, "интервала", "минуты"},  {25, "интервалов", "минут"}, {111, "интервалов", "минут"},
        {112, "интервалов", "минут"}, {121, "интервал", "минута"}, {-1, "интервал", "минута"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(KTAppSettings::ru_identifierForKeyNumber("pomodorosPerDay", c.n), c.interval);
        EXPECT_EQ(KTAppSettings::ru_identifierForKeyNumber("pomodorosInPeriodCount", c.n), c.interval);
        EXPECT_EQ(KTAppSettings::ru_identifierForKeyNumber("restTime", c.n), c.minute);
    }
}

TEST(KTAppSettingsTitles, ComboTitlesCarryTheUnitWordOfTheLanguage) {
    // Value() leaves the default out, as only titles and values matter here. restTime is not
    // listed, which the last check relies on.
    ScopedSettingsResource resource(Value::Array{
        specifier("pomodorosPerDay", Value(), {"1", "2", "5"}, {1, 2, 5}),
        specifier("soundRestFinishedIndex", Value(), {"None", "Alarm clock"}, {100, 101}),
    });
    using Titles = std::vector<std::string>;
    {
        ScopedLocale english("en_US");
        EXPECT_FALSE(KTAppSettings::ruLang());
        EXPECT_EQ(KTAppSettings::titlesArrayForKey("pomodorosPerDay"),
                  (Titles{"1 interval", "2 intervals", "5 intervals"}));
    }
    {
        ScopedLocale russian("ru_RU");
        EXPECT_TRUE(KTAppSettings::ruLang());
        EXPECT_EQ(KTAppSettings::titlesArrayForKey("pomodorosPerDay"),
                  (Titles{"1 интервал", "2 интервала", "5 интервалов"}));
        // Sound titles are names and not counts, so they get no unit word.
        EXPECT_EQ(KTAppSettings::titlesArrayForKey("soundRestFinishedIndex"),
                  (Titles{"None", "Alarm clock"}));
    }
    EXPECT_TRUE(KTAppSettings::titlesArrayForKey("restTime").empty());
}

TEST(KTAppSettingsTitles, CustomValueTitles) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    {
        ScopedLocale russian("ru_RU");
        EXPECT_EQ(settings->titleStringForCustomValueWithKey(21, "restTime"), "21 минута");
        EXPECT_EQ(settings->titleStringForCustomValueWithKey(12, "restTime"), "12 минут");
    }
    // Set only after the Russian block has closed, because the end of that block removes whatever
    // override is in force.
    ScopedLocale english("en_GB");
    EXPECT_EQ(settings->titleStringForCustomValueWithKey(1, "restTime"), "1 minute");
    EXPECT_EQ(settings->titleStringForCustomValueWithKey(2, "pomodorosInPeriodCount"), "2 intervals");
    settings->setBigRestTime(20);
    // This form takes the number from the property itself, here the 20 just set.
    EXPECT_EQ(settings->titleStringForCustomValueWithKey("bigRestTime"), "20 minutes");
}

} // namespace
