/*
 * Checks the figures a report shows for a period: bars, pie slices, totals, estimation error, the
 * task menu and the list behind a clicked bar. Each fixture test fills a task list with tasks and
 * records, chooses a period, a task or a tag filter on the shared report object, and compares what
 * the report then answers. Bars and slices are read after a generate call, while totals are asked
 * for directly. Several tests compare the views with each other, since the same work must add up
 * to the same sum in the total, the bars and the pie. The last tests cover the amount texts and
 * the palette without the fixture.
 */
#include "reports/data/KTReportData.h"

#include "model/ZKTreeItemPlistFile.h"
#include "reports/data/ReportTexts.h"
#include "tasks/HVFilterObject.h"
#include "tests/reports/data/ReportFixture.h"
#include "tests/support/PinnedCalendar.h"
#include "timer/KTPomodoro.h"
#include "timer/ZKTimerProtocol.h"
#include "util/ZKDate.h"
#include "util/ZKNotFound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>

namespace {

// The fixture is the report's own delegate, so a test can tell from the counter whether a choice
// or a filter change was announced. The time zone and locale are pinned because day borders and
// labels such as "3/9" depend on them.
class ReportDataTest : public ::testing::Test, public ReportFixture, public KTReportDataDelegate {
  protected:
    ReportDataTest() { report.setDelegate(this); }
    void reportDataDidUpdate(KTReportData&) override { ++updates; }

    // Generates the bars anew on each call, so a changed unit or filter shows in the result. The
    // empty bars after the period have no time interval and are left out; a real bar without work
    // stays in as 0.
    std::vector<double> barValues() {
        report.generateBarChartDataWithCompletion({});
        std::vector<double> values;
        for (const auto& bar : report.barObjects())
            if (bar.timeInterval) values.push_back(bar.value);
        return values;
    }

    PinnedCalendar pinned{"Europe/Berlin", 2, "en_US"};
    int updates = 0;
};

} // namespace

TEST_F(ReportDataTest, BarsCountTheirRecordsUpToTheNextBar) {
    // A bar ended 2 s before the next began: work started in those seconds was in the period's
    // total but in no bar.
    auto task = addTask("Write");
    // The end is midnight of the 12th, which gives three day bars: the 9th, 10th and 11th.
    period("2026-03-09 00:00:00", "2026-03-12 00:00:00");
    record(*task, at("2026-03-09 00:00:00"));
    record(*task, at("2026-03-09 23:59:57"));
    // Starts at 23:59:58.5, inside the last two seconds of the day, and must count for the 9th.
    // That makes three records in the first bar.
    record(*task, at("2026-03-09 23:59:58") + 0.5, 600);
    record(*task, at("2026-03-11 12:00:00"));
    EXPECT_EQ(barValues(), (std::vector<double>{3, 0, 1}));
    // Thirty empty bars follow the three real ones, and countDayPlus() includes them.
    EXPECT_EQ(report.barObjects().size(), 3u + 30u);
    EXPECT_EQ(report.countDayPlus(), 33);
    EXPECT_EQ(report.barObjects()[0].labelString, "3/9");
    // 3 * 1.2 truncated; the axis keeps at least 11.
    EXPECT_EQ(report.maxValue(), 3);
    EXPECT_EQ(report.getMaxPomodoroCountInSelectTimeInterval(), 11);
    EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), 4);
    EXPECT_EQ(report.totalPomodoroCountWithCompletionState(2), 0);
}

TEST_F(ReportDataTest, MaxValueInBothUnits) {
    auto task = addTask("Write");
    period("2026-03-09 00:00:00", "2026-03-09 23:59:58");
    // Seven intervals: 7 * 1.2 = 8.4 is truncated to 8, which is still under the axis minimum of
    // 11.
    for (int i = 0; i < 7; ++i) record(*task, at("2026-03-09 08:00:00") + i * 1800, 900);
    report.generateBarChartDataWithCompletion({});
    EXPECT_EQ(report.maxValue(), 8);
    EXPECT_EQ(report.getMaxPomodoroCountInSelectTimeInterval(), 11);
    // The bars must be generated again after the unit changes, which barValues() does before the
    // maximum is read. In hours the axis keeps at least 3, not 11.
    report.setReportInIntervals(false);
    // 7 * 900 s = 6300 s; 6300 * 1.2 = 7560 s, 2.1 hours, truncated.
    EXPECT_EQ(barValues(), (std::vector<double>{double(6300.0f / 3600.0f)}));
    EXPECT_EQ(report.maxValue(), 2);
    EXPECT_EQ(report.getMaxPomodoroCountInSelectTimeInterval(), 3);
}

TEST_F(ReportDataTest, StepFollowsTheChosenPeriod) {
    // Holds the clock at a fixed moment, so periods chosen by index do not depend on the day the
    // test runs.
    FakeScheduler at2026{ReportFixture::at("2026-03-11 12:00:00")};
    const std::pair<int, std::int64_t> steps[] = {{1, 0}, {3, 0}, {5, 0}, {6, 0}, {7, 1}};
    for (auto [index, step] : steps) {
        report.setTimeIntervalWithIndex(index);
        EXPECT_EQ(report.stepType(), step) << index;
    }
    report.setTimeIntervalWithIndex(3);
    EXPECT_EQ(report.numberOfIntervalsInSelectedPeriod(), 7);
    // An index outside the list of periods gives no interval instead of a default one.
    EXPECT_FALSE(report.timeIntervalForIndex(9));
    report.setTimeIntervalWithIndex(1);
    ASSERT_EQ(report.numberOfIntervalsInSelectedPeriod(), 1);
}

TEST_F(ReportDataTest, AllDataEndsWhereWorkCanStillBeRecorded) {
    // A task that came by sync completed in the year 9999 stretched "All data" to then: 95,000
    // month bars, and a completion a million years on millions of them, built on every look.
    FakeScheduler at2026{ReportFixture::at("2026-03-11 12:00:00")};
    auto task = addTask("Write");
    record(*task, at("2026-03-09 10:00:00"));
    auto synced = addTask("Synced");
    synced->setCompletionState(3);
    // Written after the completion state is set, so this far time is the one the task ends up
    // with.
    synced->setValueForKey(253402214400.0, "completionTime"); // 9999-12-31
    // Both ways of finding the end are tried: over all tasks, and for the synced task alone, where
    // no record of its own limits the period. Menu index 0 stands for all tasks.
    for (auto* chosen : {static_cast<KTTask*>(nullptr), synced.get()}) {
        SCOPED_TRACE(chosen ? "the task chosen" : "all tasks");
        report.showPreportForTaskAtIndex(chosen ? report.menuIndexForTaskWithID(chosen->ID()) : 0);
        report.setTimeIntervalWithIndex(8);
        // An ASSERT, because with an end far in the future the count of intervals below would run
        // over a huge number of months. The added second keeps work started at the latest possible
        // time inside the period.
        ASSERT_LE(report.reportTimeInterval()->endTimeStamp(), KTPomodoro::kLatestPossibleTime + 1);
        EXPECT_GE(report.reportTimeInterval()->endTimeStamp(), ZKDate::date());
        // A hundred years of month bars is a loose upper bound; it only has to tell a sane range
        // from a runaway one.
        EXPECT_LT(report.numberOfIntervalsInSelectedPeriod(), 12 * 100);
    }
}

TEST_F(ReportDataTest, AllDataHoldsWorkStartedAtTheLatestPossibleTime) {
    // Such a record is still counted everywhere else; an end of exactly that time left it out.
    auto task = addTask("Write");
    record(*task, at("2026-03-09 10:00:00"));
    record(*task, KTPomodoro::kLatestPossibleTime);
    report.setTimeIntervalWithIndex(8);
    EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), 2);
}

TEST_F(ReportDataTest, PieKeepsElevenLargestAndGathersTheRestWithTheDefaultTask) {
    period("2026-03-09 00:00:00", "2026-03-09 23:59:58");
    const double day = at("2026-03-09 00:00:00");
    // The start is shared by all calls of work(), so records of 500 s follow each other every 600
    // s without overlapping. The 120 records take 72000 s, 20 hours, and stay within the one day.
    double start = day;
    auto work = [&](const KTTask& task, int count) {
        for (int i = 0; i < count; ++i, start += 600) record(task, start, 500);
    };
    // Task Ti gets i + 1 intervals, so no two tasks tie and the order of the slices is fixed: T14
    // with 15 comes first, T4 with 5 is the eleventh.
    for (int i = 1; i <= 14; ++i) work(*addTask("T" + std::to_string(i)), i + 1);
    work(*list->tasksContainer()->defaultTask(), 1);
    // Type 1 is the pie, so the general generate call below has to take the pie's path. The
    // callback has run by the time the call returns, as the flag is read right after it.
    report.setType(1);
    bool made = false;
    report.generateDataWithComplitionBlock([&](bool ok) { made = ok; });
    EXPECT_TRUE(made);
    ASSERT_EQ(report.numberOfPieObjects(), 12u);
    EXPECT_EQ(report.pieObjectAtIndex(0)->title, "T14");
    EXPECT_EQ(report.pieObjectAtIndex(10)->title, "T4");
    // The default task's 1 and T1-T3's 2 + 3 + 4.
    EXPECT_EQ(report.pieObjectAtIndex(11)->title, "All other");
    EXPECT_EQ(report.pieObjectAtIndex(11)->numberOfIntervals, 10);
    double shares = 0;
    for (const auto& slice : report.pieChardObjects()) shares += slice.value;
    EXPECT_NEAR(shares, 1.0, 1e-9);
}

TEST_F(ReportDataTest, PieWithElevenTasksKeepsTheDefaultTaskLastUnderItsTitle) {
    period("2026-03-09 00:00:00", "2026-03-09 23:59:58");
    double start = at("2026-03-09 00:00:00");
    // Eleven tasks and the default task make exactly twelve slices, so nothing has to be gathered.
    // The last slice then keeps the default task's own title, "Other", not "All other".
    for (int i = 1; i <= 11; ++i, start += 1600) record(*addTask("T" + std::to_string(i)), start);
    record(*list->tasksContainer()->defaultTask(), start);
    report.generatePieChartDataWithCompletion({});
    ASSERT_EQ(report.numberOfPieObjects(), 12u);
    EXPECT_EQ(report.pieObjectAtIndex(11)->title, "Other");
}

TEST_F(ReportDataTest, WorkWithoutATaskIsTheDefaultTasksSlice) {
    // Records without a task id counted in the total but in no slice: the slices fell short of it.
    period("2026-03-09 00:00:00", "2026-03-10 00:00:00");
    auto task = addTask("Write");
    record(*task, at("2026-03-09 09:00:00"));
    record(*list->tasksContainer()->defaultTask(), at("2026-03-09 10:00:00"));
    for (const char* start : {"2026-03-09 11:00:00", "2026-03-09 12:00:00"}) {
        // The missing id is passed as nullopt. The record is added at the end of the container,
        // and sortPomodoros() is called after such additions to put the records in order.
        auto withoutTask = KTPomodorosContainer::pomodoroWith(1500, std::nullopt, at(start));
        list->pomodorosContainer()->addChild(withoutTask, list->pomodorosContainer()->totalChildsCount());
    }
    list->pomodorosContainer()->sortPomodoros();
    report.generatePieChartDataWithCompletion({});
    ASSERT_EQ(report.numberOfPieObjects(), 2u);
    EXPECT_EQ(report.pieObjectAtIndex(1)->title, "Other");
    // The default task's own record and the two without an id make 3 of 4 intervals, a share of
    // 0.75.
    EXPECT_EQ(report.pieObjectAtIndex(1)->numberOfIntervals, 3);
    EXPECT_DOUBLE_EQ(report.pieObjectAtIndex(1)->value, 0.75);
    EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), 4);
}

TEST_F(ReportDataTest, WorkOfAnEmptyOrUnknownTaskIdAddsUpInEveryView) {
    struct Case {
        const char* name;
        std::optional<std::string> id;
        bool hideOther;
    };
    const Case cases[] = {
        {"no id", std::nullopt, false},     {"empty id", std::string(), false},
        {"unknown id", "gone", false},      {"no id, Other hidden", std::nullopt, true},
        {"empty id, Other hidden", std::string(), true},
    };
    period("2026-03-09 00:00:00", "2026-03-16 00:00:00");
    auto task = addTask("Write");
    record(*task, at("2026-03-10 09:00:00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cached task lists were built with the previous setting, so they are cleared whenever
        // the flag changes. Otherwise a case could run with the default task still shown or still
        // hidden.
        hideOther = c.hideOther;
        list->clearCahedListsWithOther();
        auto stray = KTPomodorosContainer::pomodoroWith(1500, c.id, at("2026-03-12 11:00:00"));
        list->pomodorosContainer()->addChild(stray, list->pomodorosContainer()->totalChildsCount());
        list->pomodorosContainer()->sortPomodoros();
        // Goes back to all tasks first, because the previous case may have left the default task
        // chosen.
        report.showPreportForTaskAtIndex(0);
        const std::int64_t total = report.totalPomodoroCountWithCompletionState(3);
        // One record of the known task and one stray. The pie and the bars below must reach this
        // same sum, also when the default task is hidden.
        EXPECT_EQ(total, 2);
        report.generatePieChartDataWithCompletion({});
        std::int64_t slices = 0;
        for (const auto& slice : report.pieChardObjects()) slices += slice.numberOfIntervals;
        EXPECT_EQ(slices, total);
        double bars = 0;
        for (double value : barValues()) bars += value;
        EXPECT_EQ(bars, double(total));
        // The stray work is the default task's own, in its count as in its report.
        EXPECT_EQ(list->tasksContainer()->defaultTask()->completedPomodorosCount(), 1u);
        EXPECT_EQ(task->completedPomodorosCount(), 1u);
        // A hidden default task has no place in the menu, so it can be chosen only in the other
        // cases.
        if (!c.hideOther) {
            report.showPreportForTaskAtIndex(report.menuIndexForTaskWithID(KTTask::defaultTaskID()));
            EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), 1);
        }
        // Removes the stray record, so the next case again starts with the known task's record
        // alone.
        list->pomodorosContainer()->deleteChild(stray.get());
    }
}

TEST_F(ReportDataTest, EmptyPieReportsNoSlices) {
    period("2026-03-09 00:00:00", "2026-03-09 23:59:58");
    // Starts as true, so the test fails both when the callback reports success and when it is not
    // called.
    bool made = true;
    report.generatePieChartDataWithCompletion([&](bool ok) { made = ok; });
    EXPECT_FALSE(made);
}

TEST_F(ReportDataTest, EstimationErrorAndCompletedTasks) {
    FakeScheduler clock{ReportFixture::at("2026-03-10 12:00:00")};
    period("2026-03-09 00:00:00", "2026-03-11 23:59:58");
    struct Case {
        int done, estimated;
        std::int64_t error;
    };
    // The error is relative to the work done: (8 - 10) / 8 is -25 percent, and (3 - 2) / 3 is 33
    // percent after truncation.
    for (const Case& c : {Case{8, 10, -25}, Case{3, 2, 33}}) {
        auto task = addTask("Estimated");
        task->setExpectedIntervals(c.estimated);
        // The work lies before the period on purpose. The task counts because it was completed
        // within the period, and then all its intervals count against the estimate.
        for (int i = 0; i < c.done; ++i) record(*task, at("2026-03-01 08:00:00") + i * 1600);
        task->setCompletionState(3);
        EXPECT_EQ(report.estimationAccuracyForSelectedPeriod(), c.error);
        EXPECT_EQ(report.countComplitionTasks(), 1);
        // Without this the next case would find two completed tasks in the period.
        list->tasksContainer()->deleteChild(task.get());
    }
    // A chosen task counts as completed whenever it was done, and not at all while it is not.
    auto open = addTask("Open");
    auto done = addTask("Done");
    done->setCompletionState(3);
    report.showPreportForTaskAtIndex(report.menuIndexForTaskWithID(open->ID()));
    EXPECT_EQ(report.countComplitionTasks(), 0);
    EXPECT_EQ(report.estimationAccuracyForSelectedPeriod(), 0);
    // A period years before the completion, which would leave the task out if no task were chosen.
    period("2020-01-01 00:00:00", "2020-01-01 23:59:58");
    report.showPreportForTaskAtIndex(report.menuIndexForTaskWithID(done->ID()));
    EXPECT_EQ(report.countComplitionTasks(), 1);
}

// Estimates come from the stored tree (another device, an old file) unchecked: their sum and the
// percentage overflowed.
TEST_F(ReportDataTest, EstimationErrorOfAbsurdEstimatesIsAVeryLargeMiss) {
    FakeScheduler clock{ReportFixture::at("2026-03-10 12:00:00")};
    period("2026-03-09 00:00:00", "2026-03-11 23:59:58");
    for (const char* title : {"Huge", "Huger"}) {
        auto task = addTask(title);
        // Two of these cannot be added in 64 bits, and even one cannot be multiplied by 100. The
        // check below asks only for a large negative number, not for an exact limit.
        task->setExpectedIntervals(std::numeric_limits<std::int64_t>::max());
        record(*task, at("2026-03-10 08:00:00"));
        task->setCompletionState(3);
    }
    EXPECT_LT(report.estimationAccuracyForSelectedPeriod(), -1000000);
}

TEST_F(ReportDataTest, SkippedWorkCountsForAChosenTaskAndUnderATagFilter) {
    auto home = addTask("Home");
    auto work = addTask("Work");
    auto uncounted = addTask("Uncounted");
    home->addTag("home");
    uncounted->setIsSyncingWithPomodoro(false);
    period("2026-03-09 00:00:00", "2026-03-09 23:59:58");
    // Adds a skipped record, which the fixture's record() does not do. The container is sorted
    // each time because records are appended without regard to their start.
    auto skipped = [&](const KTTask& task, const std::string& start, bool isRest = false) {
        auto record = KTPomodorosContainer::pomodoroWith(1500, task.ID(), at(start));
        record->setCompletionState(ZKTimerState::Skipped);
        record->setIsRest(isRest);
        list->pomodorosContainer()->addChild(record, list->pomodorosContainer()->totalChildsCount());
        list->pomodorosContainer()->sortPomodoros();
    };
    skipped(*home, "2026-03-09 08:00:00");
    skipped(*work, "2026-03-09 09:00:00");
    skipped(*work, "2026-03-09 10:00:00");
    skipped(*uncounted, "2026-03-09 11:00:00"); // the default task's, as its task does not count
    skipped(*work, "2026-03-10 09:00:00");      // after the period
    skipped(*work, "2026-03-09 12:00:00", true); // a break
    record(*work, at("2026-03-09 13:00:00"));
    struct Case {
        const char* excludedTag;
        std::shared_ptr<KTTask> chosen;
        std::int64_t skipped;
    };
    // Over all tasks the four are one of Home, two of Work and one of Uncounted. The filter's tags
    // exclude tasks, so "home" takes away one and leaves 3.
    for (const Case& c : {Case{nullptr, nullptr, 4}, Case{"home", nullptr, 3}, Case{nullptr, home, 1},
                          Case{nullptr, work, 2}}) {
        // The filter is set before the menu index is looked up, because it also narrows the menu
        // and so moves the indexes.
        report.filterObject()->removeAllTags();
        if (c.excludedTag) report.filterObject()->addTag(c.excludedTag);
        report.showPreportForTaskAtIndex(c.chosen ? report.menuIndexForTaskWithID(c.chosen->ID()) : 0);
        EXPECT_EQ(report.totalPomodoroCountWithCompletionState(4), c.skipped)
            << (c.excludedTag ? c.excludedTag : "") << (c.chosen ? c.chosen->title() : "");
        // The only completed record belongs to Work, so Home alone has none, and excluding Home's
        // tag changes nothing.
        EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), c.chosen == home ? 0 : 1);
    }
}

TEST_F(ReportDataTest, TaskMenuSkipsTheHiddenDefaultTaskAndChoosingATaskForcesBars) {
    auto a = addTask("A very long task title");
    auto b = addTask("B");
    // "All tasks", the default task and the two added ones. Hiding the default task takes it to 3.
    EXPECT_EQ(report.menuTaskCount(), 4u);
    EXPECT_EQ(report.menuTitleTaskAtIndex(0), "All tasks");
    // Titles are cut to 15 characters in the menu.
    EXPECT_EQ(report.menuTitleTaskAtIndex(1), "A very long tas");
    hideOther = true;
    list->clearCahedListsWithOther();
    EXPECT_EQ(report.menuTaskCount(), 3u);
    EXPECT_EQ(report.menuIndexForTaskWithID(KTTask::defaultTaskID()), ZKNotFound);
    EXPECT_EQ(report.menuIndexForTaskWithID("gone"), ZKNotFound);
    EXPECT_EQ(report.menuIndexForTaskWithID(std::string()), ZKNotFound);
    // A single task has no pie of several slices, so choosing one switches the type back to 0. The
    // switch and the choice together are announced once.
    report.setType(1);
    report.showPreportForTaskAtIndex(2);
    EXPECT_EQ(report.type(), 0);
    EXPECT_EQ(report.selectedTaskID(), b->ID());
    EXPECT_EQ(report.indexOfSelectedTask(), 2u);
    EXPECT_EQ(updates, 1);
    // An index past the end of the menu is ignored: no update is sent and the earlier choice
    // stays.
    report.showPreportForTaskAtIndex(9);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(report.selectedTaskID(), b->ID());
    report.showPreportForTaskAtIndex(0);
    EXPECT_EQ(report.titleSelectedTask(), "All tasks");
    EXPECT_EQ(report.indexOfSelectedTask(), 0u);
}

TEST_F(ReportDataTest, ClickedBarListsItsTasksAndEmptyBarsSelectNothing) {
    auto a = addTask("A");
    auto b = addTask("B");
    period("2026-03-09 00:00:00", "2026-03-10 23:59:58");
    record(*a, at("2026-03-09 09:00:00"));
    // Durations are summed in seconds: 3599 + 3600 = 7199, one second short of two hours, so
    // rounding each record to minutes would show.
    record(*b, at("2026-03-09 10:00:00"), 3599);
    record(*b, at("2026-03-09 11:00:00"), 3600);
    report.generateBarChartDataWithCompletion({});
    report.selectTimeIntervalAtIndex(0);
    ASSERT_EQ(report.countTasksInSelectedTimeInterval(), 2u);
    EXPECT_EQ(report.titleForTaskInSelectedTimeIntervalAtIndex(1), "B");
    EXPECT_EQ(report.countPomodorosForTaskInSelectedTimeIntervalAtIndex(1), 2u);
    EXPECT_EQ(report.pomodorosDurationForTaskInSelectedTimeIntervalAtIndex(1), 7199);
    EXPECT_EQ(report.countPomodorosInSelectedTimeInterval(), 3u);
    report.selectTimeIntervalAtIndex(1); // a real bar without work
    EXPECT_EQ(report.countTasksInSelectedTimeInterval(), 0u);
    EXPECT_EQ(report.countPomodorosInSelectedTimeInterval(), 0u);
    report.selectTimeIntervalAtIndex(2); // past the period: no span
    EXPECT_FALSE(report.selectTimeInterval());
    EXPECT_EQ(report.countTasksInSelectedTimeInterval(), 0u);
    // Choosing a task changes what the bars hold, so they are generated and the bar is selected
    // again before the list is read.
    report.showPreportForTaskAtIndex(report.menuIndexForTaskWithID(b->ID()));
    report.generateBarChartDataWithCompletion({});
    report.selectTimeIntervalAtIndex(0);
    ASSERT_EQ(report.countTasksInSelectedTimeInterval(), 1u);
    EXPECT_EQ(report.titleForTaskInSelectedTimeIntervalAtIndex(0), "B");
    EXPECT_EQ(report.pomodorosDurationInSelectedTimeInterval(), 7199);
}

TEST_F(ReportDataTest, TagFilterNarrowsTasksAndSumsAndIsWrittenBack) {
    auto home = addTask("Home");
    auto work = addTask("Work");
    home->addTag("home");
    work->addTag("work");
    period("2026-03-09 00:00:00", "2026-03-09 23:59:58");
    record(*home, at("2026-03-09 09:00:00"));
    record(*work, at("2026-03-09 10:00:00"));
    // A search text alone leaves the report unfiltered.
    report.filterObject()->setString(std::string("Home"));
    EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), 2);
    report.filterObject()->setString(std::nullopt);
    // A tag in the filter excludes the tasks that carry it, so Work is the one left in the menu,
    // the total and the bars.
    report.filterObject()->addTag("home");
    EXPECT_GE(updates, 2);
    EXPECT_EQ(report.totalPomodoroCountWithCompletionState(3), 1);
    EXPECT_EQ(report.menuTitleTaskAtIndex(1), "Work");
    EXPECT_EQ(barValues(), (std::vector<double>{1}));
    // A second report on the same list must find the tag that the first one saved, but no search
    // text.
    KTReportData reopened;
    reopened.setList(list.get());
    EXPECT_EQ(reopened.filterObject()->tagsCount(), 1u);
    EXPECT_FALSE(reopened.filterObject()->string());
}

TEST_F(ReportDataTest, UnreadableFilterFileIsKeptAside) {
    namespace fs = std::filesystem;
    const fs::path folder = ZKTreeItemPlistFile::savePath();
    fs::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the report first reads its filter.
    std::ofstream(folder / "HVReportFilterFileName.plist") << "not a property list";
    EXPECT_EQ(report.filterObject()->tagsCount(), 0u);
    // Changing the filter saves it under the usual name, which would overwrite the unreadable file
    // if its text were not kept aside.
    report.filterObject()->addTag("home");
    std::ifstream aside(folder / "HVReportFilterFileName.unreadable.plist");
    std::string kept((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(kept, "not a property list");
}

TEST_F(ReportDataTest, ChangeCountMovesWithRecordsNotWithTicks) {
    auto task = addTask("A");
    list->setSelectedTaskId(task->ID());
    // Read before the timer starts, so neither the start nor the 50 seconds of ticks may move the
    // count. An open report can then compare counts without being rebuilt on each tick.
    const auto before = report.dataChangeCount();
    list->timer()->setCompletionState(1);
    for (int i = 0; i < 100; ++i) {
        scheduler.advance(0.5);
        list->tick();
    }
    EXPECT_EQ(report.dataChangeCount(), before);
    record(*task, at("2026-03-09 09:00:00"));
    EXPECT_NE(report.dataChangeCount(), before);
}

TEST_F(ReportDataTest, ChangeCountMovesWithTagAndEstimateEdits) {
    // Tag and estimate edits used to leave the count alone, so an open report kept old figures.
    auto task = addTask("A");
    // Gives the removal below a tag to remove; removing one that is not there would be no edit.
    task->addTag("home");
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a tag added", [&] { task->addTag("work"); }},
        {"a tag removed", [&] { task->removeTagByName("home"); }},
        {"the estimate", [&] { task->setExpectedIntervals(4); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Read anew for each edit, so one edit that moves the count cannot hide another that does
        // not.
        const auto before = report.dataChangeCount();
        edit();
        EXPECT_NE(report.dataChangeCount(), before);
    }
}

TEST(ReportTexts, AmountsAndUnitWords) {
    // Seconds are cut off, not rounded, and hours go on past a day: 90000 s is 25:00.
    EXPECT_EQ(ReportTexts::hoursMinutes(3599), "0:59");
    EXPECT_EQ(ReportTexts::hoursMinutes(3600), "1:00");
    EXPECT_EQ(ReportTexts::hoursMinutes(90000), "25:00");
    EXPECT_EQ(ReportTexts::hoursMinutes(5400), "1:30");
    PinnedCalendar english(std::nullopt, std::nullopt, "en_US");
    EXPECT_EQ(ReportTexts::amountText(1, true), "1 interval");
    EXPECT_EQ(ReportTexts::amountText(2, true), "2 intervals");
    EXPECT_EQ(ReportTexts::amountText(59, false), "0:00 hours");
    const std::pair<int, const char*> words[] = {
        {1, "интервал"},    {21, "интервал"},    {3, "интервала"},   {22, "интервала"},  {11, "интервалов"},
        {25, "интервалов"}, {111, "интервалов"}, {112, "интервалов"}, {114, "интервалов"}, {211, "интервалов"},
        {101, "интервал"},  {0, "интервалов"}};
    // The last two digits decide: 11 to 14 take the plural form, also in 111 or 211. Otherwise a
    // last digit of 1 takes the singular and 2 to 4 the middle form, so 21 goes with 1 and 22 with
    // 3.
    for (auto [n, word] : words) EXPECT_EQ(ReportTexts::russianIntervalWord(n), word) << n;
    // Takes over from the English locale, which is still in scope, for the line below.
    PinnedCalendar russian(std::nullopt, std::nullopt, "ru_RU");
    EXPECT_EQ(ReportTexts::amountText(3, true), "3 интервала");
}

TEST(ReportTexts, PaletteEndsInWhite) {
    // Names count from 1 while indexes count from 0. Index 16 is past the named colours and gives
    // white with an empty name.
    EXPECT_EQ(ReportTexts::pieChartColorAtIndex(0).name, "pie_chart_color_1");
    EXPECT_EQ(ReportTexts::pieChartColorAtIndex(15).rgb, 0x959595u);
    EXPECT_EQ(ReportTexts::pieChartColorAtIndex(16).name, "");
    EXPECT_EQ(ReportTexts::pieChartColorAtIndex(16).rgb, 0xFFFFFFu);
}
