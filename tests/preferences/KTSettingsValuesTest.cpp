/*
 * Checks how typed text and stored values turn into each other on the settings screen. The first
 * two tests call the parsing functions directly with text and limits. The others use the fixture:
 * one reads each combo box row's shown value, then feeds typed text through the parser into the
 * logic as the field would, and the last saves a work type from editor fields. Out-of-range input
 * is either brought to a limit or refused, depending on the function.
 */
#include "preferences/KTSettingsValueParsing.h"
#include "preferences/KTWorkTypeEditorLogic.h"
#include "tests/preferences/SettingsScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using ValuesTest = SettingsScreenFixture;

TEST(SettingsValueParsing, TypedNumbersSaturateAtTheCap) {
    struct Case {
        std::string text;
        std::int64_t minValue;
        std::optional<std::uint64_t> expected;
    };
    // Digits are collected from the whole text, so "4x5" gives 45 and "-7" gives 7. Text without
    // digits counts as 0, which is refused when the minimum is 1 and accepted when it is 0. Values
    // above 300 become 300, and thirty nines, too many for 64 bits, must end there as well and not
    // wrap round.
    const std::vector<Case> cases{
        {"45", 1, 45},
        {"45 minutes", 1, 45},
        {"abc", 1, std::nullopt},
        {"0", 1, std::nullopt},
        {"0", 0, 0},
        {"abc", 0, 0},
        {"1000", 1, 300},
        {"300", 1, 300},
        {"4x5", 1, 45},
        {"-7", 1, 7},
        {std::string(30, '9'), 1, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settingsComboBoxEnteredValue(c.text, c.minValue), c.expected);
    }
    // Unlike the function above, this one has no refusal: a value below the minimum is raised to
    // it, so "letters" gives 0 or 1 depending on the minimum.
    EXPECT_EQ(workTypeComboBoxValue("letters", 0), 0u);
    EXPECT_EQ(workTypeComboBoxValue("letters", 1), 1u);
    EXPECT_EQ(workTypeComboBoxValue("500", 1), 300u);
    EXPECT_EQ(workTypeComboBoxValue(std::string(30, '1'), 0), 300u);
}

TEST(SettingsValueParsing, ChronometerIntervalsStayBetweenOneSecondAndAnHour) {
    struct Case {
        double seconds;
        KTTickInterval::Unit unit;
        std::int64_t count;
    };
    // 60 seconds are still shown in seconds, while 90 are shown in minutes, with 1.5 rounded up to
    // 2.
    for (const auto& c : std::vector<Case>{{90, KTTickInterval::Minutes, 2},
                                           {60, KTTickInterval::Seconds, 60},
                                           {1, KTTickInterval::Seconds, 1},
                                           {3600, KTTickInterval::Minutes, 60}}) {
        SCOPED_TRACE(c.seconds);
        const KTTickInterval shown = tickIntervalForSeconds(c.seconds);
        EXPECT_EQ(shown.unit, c.unit);
        EXPECT_EQ(shown.count, c.count);
    }
    // The count is held between 1 and 60. A minus sign matters here: "-5" gives 1, whereas the
    // combo box parser reads "-7" as 7.
    for (const auto& [text, count] : std::vector<std::pair<std::string, std::int64_t>>{
             {"0", 1}, {"61", 60}, {"", 1}, {"abc", 1}, {"-5", 1}, {"12", 12}, {std::string(30, '9'), 60}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tickCountFromText(text), count);
    }
    EXPECT_EQ(tickIntervalSeconds(2, KTTickInterval::Minutes), 120);
    EXPECT_EQ(tickIntervalSeconds(0, KTTickInterval::Seconds), 1);
    // 90 minutes would be 5,400 seconds, so the result is cut to an hour; in the line above, a
    // count of 0 is raised to one second.
    EXPECT_EQ(tickIntervalSeconds(90, KTTickInterval::Minutes), 3600);
}

// key|min|suffix|editable|text on a fresh object, then what each typed text stores.
TEST_F(ValuesTest, EveryValueRowShowsItsRangeSuffixAndFreshValue) {
    struct Case {
        std::int64_t section;
        const char* key;
        const char* shown;
    };
    const std::vector<Case> cases{
        {0, "appAppearance", "appAppearance|1||NO|Auto"},
        {1, "pomodoroLenght", "pomodoroLenght|1| minutes|YES|25 minutes"},
        {1, "restTime", "restTime|0| minutes|YES|5 minutes"},
        {1, "bigRestTime", "bigRestTime|0| minutes|YES|15 minutes"},
        {1, "pomodorosInPeriodCount", "pomodorosInPeriodCount|1| intervals|YES|4 intervals"},
        {1, "pomodorosPerDay", "pomodorosPerDay|1| intervals|YES|8 intervals"},
        {2, "soundPomodoroFinishedIndex", "soundPomodoroFinishedIndex|1||NO|Alarm clock"},
        {2, "soundRestFinishedIndex", "soundRestFinishedIndex|1||NO|Alarm clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The rows belong to sections, so the row's own section has to be selected before its cell
        // is read.
        logic->didSelectSegment(c.section);
        const auto shown = cell(c.key);
        EXPECT_EQ(shown.identifier + "|" + std::to_string(shown.minValue) + "|" + shown.valueSuffix + "|" +
                      (shown.editable ? "YES" : "NO") + "|" + shown.text,
                  c.shown);
    }

    struct Typed {
        std::string key;
        std::string text;
        std::uint64_t stored;
    };
    logic->didSelectSegment(1);
    // The cases build on each other: the first stores 45, and "abc" and "0" must then leave that
    // 45 in place.
    for (const auto& t : std::vector<Typed>{{"pomodoroLenght", "45", 45},
                                            {"pomodoroLenght", "abc", 45},
                                            {"pomodoroLenght", "0", 45},
                                            {"restTime", "0", 0},
                                            {"bigRestTime", "1000", 300},
                                            {"pomodorosPerDay", std::string(30, '7'), 300}}) {
        SCOPED_TRACE(t.key + " " + t.text);
        const auto row = cell(t.key);
        // Acts as the field does when typing ends. An accepted number is reported as entered; a
        // refused one reports the selected index again, which writes the old value back.
        if (const auto value = settingsComboBoxEnteredValue(t.text, row.minValue))
            logic->settingsComoBoxRowDidEnteredValue(t.key, *value);
        else if (row.selectedIndex)
            logic->settingsComboBoxRowDidSelectItemAtIndex(t.key, *row.selectedIndex);
        EXPECT_EQ(settingsObject->valueForKey(t.key).toUInt64(), t.stored);
    }
    EXPECT_EQ(cell("pomodoroLenght").text, "45 minutes");
}

TEST_F(ValuesTest, TheWorkTypeEditorStoresOnlyANamedWorkType) {
    auto workType = settingsObject->workTypesManager()->addNewWorkType();
    // The fields are title, work, short break, long break and the number of intervals before a
    // long break. A title of spaces refuses the whole save, so the work duration is still 25
    // afterwards and not the 40 typed.
    EXPECT_FALSE(saveWorkTypeFromFields(*workType, {"   ", "40", "4", "20", "3"}));
    // Stops the test if no alert was shown, since the next line reads the first one.
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Please specify a name for the work type");
    EXPECT_EQ(workType->title(), "");
    EXPECT_EQ(workType->workIntervalDuration(), 25u);

    // The blanks in front of the title are kept. Each number gets its own minimum: "letters"
    // becomes 1 for work but 0 for the short break, "500 minutes" is cut to 300, and "0" intervals
    // become 1.
    EXPECT_TRUE(saveWorkTypeFromFields(*workType, {"  Deep <b>", "letters", "letters", "500 minutes", "0"}));
    EXPECT_EQ(workType->title(), "  Deep <b>");
    EXPECT_EQ(workType->workIntervalDuration(), 1u);
    EXPECT_EQ(workType->shortBreakIntervalDuration(), 0u);
    EXPECT_EQ(workType->longBreakIntervalDuration(), 300u);
    EXPECT_EQ(workType->longBreakAfterIntervals(), 1u);
}

} // namespace
