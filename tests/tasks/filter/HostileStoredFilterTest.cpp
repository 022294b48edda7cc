// A stored filter's date that is not finite (a property list may hold <real>nan</real>) compared as
// "the same day" as every due date: a due-date rule with such a date hid every task without a due
// date instead of reading as no date.
#include "tasks/HVFilterObject.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagsDataSource.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct HostileStoredFilter : PinnedCalendarTest {
    void SetUp() override {
        pin("Europe/Berlin", 2);
        setNow("2024-05-06 12:00:00");
    }
};

TEST_F(HostileStoredFilter, ADateThatIsNotFiniteReadsAsNoDate) {
    TagsDataSource source;
    auto undated = source.task("No due date");
    auto dated = source.task("Due");
    dated->setDueDate(at("2024-01-01 09:00:00"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double date : {nan, inf, -inf})
        for (std::int64_t option : {1, 2, 3, 4}) {
            SCOPED_TRACE("date " + std::to_string(date) + " option " + std::to_string(option));
            auto filter = ZKTreeItem::create<HVFilterObject>();
            filter->setDueDateFiltrationOption(option);
            filter->setFiltrationDate(date);
            EXPECT_TRUE(undated->isMatchingFilter(*filter));
            EXPECT_TRUE(dated->isMatchingFilter(*filter));
        }
    // A span that is not finite is off too, as a negative one is.
    for (double duration : {nan, inf}) {
        auto filter = ZKTreeItem::create<HVFilterObject>();
        filter->setDueDateFiltrationOption(4);
        filter->setFiltrationDate(at("2024-05-06 00:00:00"));
        filter->setFiltrationDuration(duration);
        EXPECT_TRUE(undated->isMatchingFilter(*filter));
        EXPECT_TRUE(dated->isMatchingFilter(*filter));
    }
}

} // namespace
