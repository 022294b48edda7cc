/*
 * Checks the key order of a report filter, its round trip through stored form, and how completed
 * tasks match it. For the round trip, one dictionary is loaded into an object, read through its
 * getters, then written back and compared as a whole. The matching test builds its filter with
 * setters instead, under a pinned calendar and a fixed clock, so that the completion times are
 * known.
 */
#include "tasks/HVReportFilter.h"

#include "model/ZKTreeItemDictionary.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagsDataSource.h"

#include <gtest/gtest.h>

namespace {

// Another device's report filter, as stored: its keys spelled as they are kept.
Value::Dictionary storedReportFilter() {
    Value::Dictionary tag{
        {"className", "HVTag"}, {"id", "tag-work"}, {"children", Value::Array{}},    {"isExpanded", true},
        {"isGroup", false},     {"title", "Work"},  {"modificationTimeStamp", 500.0}};
    return {{"className", "HVReportFilter"},
            {"id", "report-1"},
            {"children", Value::Array{tag}},
            {"isExpanded", false},
            {"isGroup", true},
            {"startTimeStamp", 1000.0},
            {"timeIntervalsCount", 24.0},
            {"timeIntervalDuration", 3600.0},
            {"isSyncingWithPomodoro", true},
            {"needShowInportantUrgent", true},
            {"needShowInportantNotUrgent", false},
            {"needShowNotInportantUrgent", true},
            {"needShowNotInportantNotUrgent", false},
            {"needShowInbox", true}};
}

TEST(HVReportFilter, KeepsItsKeysInStoredOrder) {
    const std::vector<std::string> flags = {"needShowInportantUrgent", "needShowInportantNotUrgent",
                                            "needShowNotInportantUrgent", "needShowNotInportantNotUrgent",
                                            "needShowInbox"};
    EXPECT_EQ(HVReportFilter::needShowFlagsArray(), flags);
    // The full key list ends with the show flags, so the same vector serves both checks. Vectors
    // compare by position, so a key that moved fails here just like a key that went missing.
    std::vector<std::string> keys = {"isExpanded",           "isGroup",
                                     "startTimeStamp",       "timeIntervalsCount",
                                     "timeIntervalDuration", "isSyncingWithPomodoro"};
    keys.insert(keys.end(), flags.begin(), flags.end());
    EXPECT_EQ(keyNames(HVReportFilter::treeItemClass()), keys);
}

TEST(HVReportFilter, AStoredFilterNamingItsClassLoadsAndSavesBackEqual) {
    const Value stored(storedReportFilter());
    auto item = ZKTreeItemDictionary::itemWithDictionary(stored);
    auto filter = std::dynamic_pointer_cast<HVReportFilter>(item);
    // The loader returns a general tree item, so this cast proves that the class name in the
    // dictionary chose the type. It must stop the test on failure, because the lines below
    // dereference the result.
    ASSERT_NE(filter, nullptr) << (item ? item->zkClassName() : "none");
    // The end is not stored but derived: 1000 + 24 * 3600 = 87400.
    EXPECT_EQ(filter->endTimeStamp(), 87400);
    EXPECT_TRUE(filter->isSyncingWithPomodoro());
    EXPECT_TRUE(filter->needShowInportantUrgent());
    EXPECT_FALSE(filter->needShowInportantNotUrgent());
    EXPECT_TRUE(filter->needShowNotInportantUrgent());
    EXPECT_FALSE(filter->needShowNotInportantNotUrgent());
    EXPECT_TRUE(filter->needShowInbox());
    EXPECT_EQ(filter->tagAtIndex(0), "Work");
    const Value saved(ZKTreeItemDictionary::toDictionary(*filter));
    EXPECT_EQ(saved, stored) << saved.debugDescription();
}

struct HVReportFilterMatching : PinnedCalendarTest {
    void SetUp() override { pin("Europe/Berlin", 2); }
};

TEST_F(HVReportFilterMatching, TheShowFlagsAreNotConsulted) {
    auto report = ZKTreeItem::create<HVReportFilter>();
    report->setStartTimeStamp(1000);
    report->setTimeIntervalDuration(3600);
    report->setTimeIntervalsCount(24);
    TagsDataSource source;
    // Completing a task takes its time from this clock. 5000 lies between 1000 and 87400, so the
    // time span cannot be the reason for a mismatch below.
    Clock::setFixedNow(5000);
    std::vector<std::shared_ptr<KTTask>> kinds;
    // The three low bits give each combination of the flags once: kind 5, for example, is
    // important and in the inbox but not urgent.
    for (int kind = 0; kind < 8; ++kind) {
        auto task = source.task("Done");
        task->setIsImportant(kind & 1);
        task->setIsUrgent(kind & 2);
        task->setIsInbox(kind & 4);
        task->setCompletionState(3);
        kinds.push_back(task);
    }
    for (bool flag : {false, true}) {
        for (const auto& key : HVReportFilter::needShowFlagsArray())
            report->setValueForKey(flag, key);
        for (const auto& task : kinds)
            EXPECT_TRUE(task->isMatchingFilter(*report)) << flag;
    }
}

} // namespace
