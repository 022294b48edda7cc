/*
 * Tests the filter object of the task list: its initial values, what counts as an enabled filter,
 * storing and reading it back, and the ready-made due-date rules. Each test first calls make,
 * which fixes time zone, first weekday and clock and then creates the filter, because both a new
 * filter's date and the ready-made rules depend on the current time. Rules are compared as text
 * holding the option and the local first and last day.
 */
#include "tasks/HVFilterObject.h"

#include "model/ZKTreeItemDictionary.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/PinnedCalendarTest.h"

#include <gtest/gtest.h>

namespace {

struct HVFilterObjectTest : PinnedCalendarTest {
    std::shared_ptr<HVFilterObject> filter;
    void make(const std::string& zone, int firstWeekday, const std::string& now) {
        pin(zone, firstWeekday);
        setNow(now);
        // Created after the clock is set, since a new filter takes the current time as its date.
        filter = ZKTreeItem::create<HVFilterObject>();
    }
    // "option first-day last-day" of the filter's due-date rule.
    std::string rule() const {
        // The duration is the distance from the first day to the last, not past its end, so a rule
        // for one day has duration 0 and shows the same date twice.
        return std::to_string(filter->dueDateFiltrationOption()) + " " + local(filter->filtrationDate()) +
               " " + local(filter->filtrationDate() + filter->filtrationDuration());
    }
};

TEST_F(HVFilterObjectTest, ANewFilterIsOffThoughItsDateIsNow) {
    make("Europe/Berlin", 2, "2024-04-10 15:30:00");
    EXPECT_EQ(filter->completionStateFilteringOption(), 0);
    EXPECT_EQ(filter->dueDateFiltrationOption(), 0);
    EXPECT_EQ(filter->filtrationDate(), at("2024-04-10 15:30:00"));
    EXPECT_EQ(filter->filtrationDuration(), 0);
    EXPECT_EQ(filter->string(), std::nullopt);
    EXPECT_FALSE(filter->isSyncingWithPomodoro());
    EXPECT_TRUE(filter->isGroup());
    EXPECT_FALSE(filter->isFilterEnabled());
    // The whole list is compared in order, so adding, removing or moving a property fails here.
    EXPECT_EQ(keyNames(HVFilterObject::treeItemClass()),
              (std::vector<std::string>{"isExpanded", "isGroup", "string", "completionStateFilteringOption",
                                        "isSyncingWithPomodoro", "dueDateFiltrationOption", "filtrationDate",
                                        "filtrationDuration"}));
}

TEST_F(HVFilterObjectTest, OnlyExcludedTagsOrADueDateRuleTurnTheFilterOn) {
    make("Europe/Berlin", 2, "2024-04-10 15:30:00");
    filter->setString("report");
    filter->setCompletionStateFilteringOption(2);
    filter->setIsSyncingWithPomodoro(true);
    EXPECT_FALSE(filter->isFilterEnabled());
    filter->addTag("Work");
    EXPECT_TRUE(filter->isFilterEnabled());
    // The tags go first, so that the due-date option alone accounts for the filter being on.
    filter->removeAllTags();
    filter->setDueDateFiltrationOption(3);
    EXPECT_TRUE(filter->isFilterEnabled());
}

TEST_F(HVFilterObjectTest, AStoredFilterReadsBackWithItsExcludedTags) {
    make("Europe/Berlin", 2, "2024-04-10 15:30:00");
    filter->setString("x");
    filter->setDueDateFiltrationOption(4);
    filter->setFiltrationDuration(86400);
    // "No tags" is stored and read back like any other title, in second place.
    filter->addTagsArray({"Work", "No tags"});
    const Value stored(ZKTreeItemDictionary::toDictionary(*filter));
    auto read = std::dynamic_pointer_cast<HVFilterObject>(
        ZKTreeItemDictionary::itemWithDictionary(stored, {}, HVFilterObject::treeItemClass()));
    // The cast gives null if an item of another class was read, and the test stops before using
    // it.
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEqual(*filter));
    EXPECT_EQ(read->tagAtIndex(1), "No tags");
}

struct PresetCase {
    const char* name;
    const char* zone;
    int firstWeekday;
    const char* now;
    std::int64_t preset;
    const char* rule; // option, first day, last day (local)
};

TEST_F(HVFilterObjectTest, ReadyMadeRulesCoverWholeLocalDays) {
    // One-day rules use option 1 and keep the clock time; week and month rules use option 4 and
    // start at local midnight. 2024-04-10 is a Wednesday, so its week runs from the 8th to the
    // 14th with Monday first (2) and from the 7th to the 13th with Sunday first (1). 2024-04-14 is
    // a Sunday: next week begins the day after when weeks start on Monday, but on the 21st when
    // they start on Sunday.
    const PresetCase cases[] = {
        {"today", "Europe/Berlin", 2, "2024-04-10 15:30:00", 1000,
         "1 2024-04-10 15:30:00 2024-04-10 15:30:00"},
        {"yesterday", "Europe/Berlin", 2, "2024-04-10 15:30:00", 1001,
         "1 2024-04-09 15:30:00 2024-04-09 15:30:00"},
        {"tomorrow", "Europe/Berlin", 2, "2024-04-10 15:30:00", 1002,
         "1 2024-04-11 15:30:00 2024-04-11 15:30:00"},
        {"this week from Monday", "Europe/Berlin", 2, "2024-04-10 15:30:00", 1003,
         "4 2024-04-08 00:00:00 2024-04-14 00:00:00"},
        {"this week from Sunday", "America/New_York", 1, "2024-04-10 15:30:00", 1003,
         "4 2024-04-07 00:00:00 2024-04-13 00:00:00"},
        {"next week from Monday", "Europe/Berlin", 2, "2024-04-14 23:59:00", 1004,
         "4 2024-04-15 00:00:00 2024-04-21 00:00:00"},
        {"next week from Sunday", "America/New_York", 1, "2024-04-14 00:00:00", 1004,
         "4 2024-04-21 00:00:00 2024-04-27 00:00:00"},
        {"a 30-day month", "Europe/Berlin", 2, "2024-04-30 23:00:00", 1005,
         "4 2024-04-01 00:00:00 2024-04-30 00:00:00"},
        {"a leap February", "America/New_York", 1, "2024-02-10 08:00:00", 1005,
         "4 2024-02-01 00:00:00 2024-02-29 00:00:00"},
        // Days around a daylight-saving change are 23 or 25 hours long.
        {"yesterday across spring forward", "Europe/Berlin", 2, "2024-04-01 00:30:00", 1001,
         "1 2024-03-31 00:30:00 2024-03-31 00:30:00"},
        {"a week with fall back", "Europe/Berlin", 1, "2024-10-30 12:00:00", 1003,
         "4 2024-10-27 00:00:00 2024-11-02 00:00:00"},
        {"a month with fall back", "Europe/Berlin", 2, "2024-10-15 12:00:00", 1005,
         "4 2024-10-01 00:00:00 2024-10-31 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes a new filter for each case, so no rule carries over from the previous one.
        make(c.zone, c.firstWeekday, c.now);
        // The tag and the text are set before the rule to show that applying it leaves both alone.
        filter->addTag("Work");
        filter->setString("x");
        filter->configureWithPredefinedFilter(c.preset);
        EXPECT_EQ(rule(), c.rule);
        EXPECT_EQ(filter->tagsCount(), 1u);
        EXPECT_EQ(filter->string(), "x");
    }
}

// New York has no clock change in April 2024, so the span is an exact number of days: the 1st to
// the 30th is 29 days, and a week's first to last day is 6. In a week with a change it is not; 27
// October to 2 November in Berlin is six days and one hour.
TEST_F(HVFilterObjectTest, TheSpanOfAPlainMonthIsWholeDays) {
    make("America/New_York", 1, "2024-04-10 15:30:00");
    filter->configureWithPredefinedFilter(1005);
    EXPECT_EQ(filter->filtrationDuration(), 29 * 86400);
    filter->configureWithPredefinedFilter(1003);
    EXPECT_EQ(filter->filtrationDuration(), 6 * 86400);
}

TEST_F(HVFilterObjectTest, UnknownReadyMadeNumbersChangeNothing) {
    make("Europe/Berlin", 2, "2024-04-10 15:30:00");
    filter->setDueDateFiltrationOption(3);
    filter->setFiltrationDate(12345);
    filter->setFiltrationDuration(77);
    // 999 and 1006 lie just outside the known numbers 1000 to 1005. The unusual values set above
    // would reveal a change to option, date or duration.
    for (std::int64_t number : {999, 1006, -1}) {
        filter->configureWithPredefinedFilter(number);
        EXPECT_EQ(rule(), "3 " + local(12345) + " " + local(12345 + 77));
    }
}

} // namespace
