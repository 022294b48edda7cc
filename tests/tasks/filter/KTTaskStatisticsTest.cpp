/*
 * Checks the counts, durations and overall time span that a task derives from its timer records.
 * The records are not attached to the task: each test adds them to the data source, and the task
 * reads them from there on every query. Time stands still at noon on 6 May 2024, which fixes what
 * counts as today.
 */
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagsDataSource.h"
#include "timer/ZKTimerProtocol.h"

#include <gtest/gtest.h>

namespace {

struct KTTaskStatistics : PinnedCalendarTest {
    TagsDataSource source;
    std::shared_ptr<KTTask> task;
    void SetUp() override {
        pin("America/New_York", 1);
        setNow("2024-05-06 12:00:00");
        task = source.task("Plan");
    }
    // By default this makes a completed work record. The length is in seconds and is stored apart
    // from the start.
    void record(const std::string& start, double length, std::int64_t state = ZKTimerState::Completed,
                bool rest = false) {
        auto r = ZKTreeItem::create<KTPomodoro>();
        r->setStartTimeStamp(at(start));
        r->setCommonTimeInterval(length);
        r->setCompletionState(state);
        r->setIsRest(rest);
        source.records.push_back(r);
    }
    std::string span(const ZKTimeInterval& range) const {
        return local(range.startTimeStamp()) + " - " + local(range.endTimeStamp());
    }
};

TEST_F(KTTaskStatistics, DurationsSumWholeSecondsStepByStepWorkTimeExactly) {
    record("2024-05-06 09:00:00", 1500.9);
    record("2024-05-06 10:00:00", 1499.5);
    record("2024-05-06 10:30:00", 300, ZKTimerState::Completed, true); // a break
    record("2024-05-06 11:00:00", 1500, ZKTimerState::Skipped);
    record("2024-05-05 23:59:59", 1500); // yesterday
    const auto today = ZKTimeInterval::clearTimeInterval();
    // Breaks and skipped records count as no completed work, and yesterday's record drops out once
    // a range is given. The whole-second sum cuts each length before adding, 1500 + 1499 = 2999,
    // while the exact one keeps the fractions, 1500.9 + 1499.5 = 3000.4.
    EXPECT_EQ(task->completedPomodorosCount(), 3u);
    EXPECT_EQ(task->completedPomodorosCountInTimeInterval(*today), 2u);
    EXPECT_EQ(task->skipedPomodorosCountInTimeInterval(*today), 1);
    EXPECT_EQ(task->completedPomodorosDurationInTimeInterval(*today), 2999u);
    EXPECT_DOUBLE_EQ(task->workTimeIntervalInTimeInterval(*today), 3000.4);
}

// A damaged record with a negative length turned the whole-second sum into a huge number.
TEST_F(KTTaskStatistics, ANegativeLengthCannotWrapTheWholeSecondSum) {
    // The damaged record adds nothing to the sum, so only the 1500 of the other one remains.
    record("2024-05-06 09:00:00", -5000);
    record("2024-05-06 10:00:00", 1500);
    EXPECT_EQ(task->completedPomodorosDurationInTimeInterval(*ZKTimeInterval::clearTimeInterval()), 1500u);
}

TEST_F(KTTaskStatistics, TheSpanRunsFromTodayOrASecondBeforeTheFirstStartToNow) {
    EXPECT_EQ(span(*task->totalTimeInterval()), "2024-05-06 00:00:00 - 2024-05-06 12:00:00");
    record("2024-05-06 08:00:00", 1500);
    EXPECT_EQ(span(*task->totalTimeInterval()), "2024-05-06 00:00:00 - 2024-05-06 12:00:00");
    // Only a start before today's midnight moves the beginning, to one second before it. In the
    // same way, a start later than now moves the end to one second after it.
    record("2024-05-05 10:00:00", 1500);
    EXPECT_EQ(span(*task->totalTimeInterval()), "2024-05-05 09:59:59 - 2024-05-06 12:00:00");
    record("2024-05-06 13:00:00", 1500);
    EXPECT_EQ(span(*task->totalTimeInterval()), "2024-05-05 09:59:59 - 2024-05-06 13:00:01");
}

} // namespace
