#include "model/ZKTimeInterval.h"
#include "model/ZKTreeItemDictionary.h"
#include "tests/support/LogCapture.h"
#include "tests/timer/TimerFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

class Statistics : public TimerFixture {
  protected:
    static ZKTimeIntervalPtr range(double start, double end) {
        auto r = ZKTreeItem::create<ZKTimeInterval>();
        r->setEndTimeStamp(end);
        r->setStartTimeStamp(start);
        return r;
    }
};

TEST_F(Statistics, TodaysCountIgnoresBreaksSkipsAndYesterdaysStarts) {
    addRecord(3, false, 0, day - 600); // ends after midnight
    addRecord(3, false, 0, day + 3600);
    addRecord(3, true, 1, day + 5100, 300);
    addRecord(4, false, 2, day + 5400, 1500, day + 5500);
    addRecord(3, false, 2, day + 7200);
    const auto today = ZKTimeInterval::today();
    EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*today), 2u);
    EXPECT_EQ(container.skipedPomodorosCountInTimeInterval(*today), 1);
    EXPECT_EQ(container.completedPomodorosDurationInTimeInterval(*today), 3000);
}

TEST_F(Statistics, TodaysKeptCountFollowsEveryChangeOfTheRecordsAndTheTurnOfTheDay) {
    auto first = addRecord(3, false, 0, t0 - 7200);
    auto second = addRecord(3, false, 0, t0 - 3600);
    std::shared_ptr<KTPomodoro> third;
    struct Step {
        const char* name;
        std::function<void()> change;
        std::uint64_t count;
    };
    const std::vector<Step> steps = {
        {"unchanged", [] {}, 2},
        {"a record added", [&] { third = addRecord(3, false, 0, t0 - 1800); }, 3},
        {"a record moved to yesterday", [&] { first->setStartTimeStamp(day - 3600); }, 2},
        {"a record removed", [&] { container.deleteChild(second.get()); }, 1},
        {"a record made a break", [&] { third->setIsRest(true); }, 0},
        {"a record moved back into today", [&] { first->setStartTimeStamp(t0 - 7200); }, 1},
        {"midnight passed", [&] { at(day + 86400); }, 0},
        {"a record added on the new day", [&] { addRecord(3, false, 0, day + 86400); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(container.completedPomodorosCountToday(), step.count);
        EXPECT_EQ(container.completedPomodorosCountToday(), step.count); // kept
    }
}

TEST_F(Statistics, RangesThatCutIntervalsCountWhatStartedInThem) {
    for (double start : {t0 - 3000, t0 - 1200, t0 - 600, t0})
        addRecord(3, false, 0, start);
    struct Case {
        double start, end;
        std::uint64_t count;
    };
    for (const Case& c :
         {Case{t0 - 2000, t0 - 600, 1}, Case{t0 - 2000, t0 - 599, 2}, Case{t0 - 1200, t0 + 1, 3},
          Case{t0 - 10000, t0 - 3000, 0}, Case{t0 - 10000, t0 + 10000, 4}}) {
        SCOPED_TRACE(c.start - t0);
        EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*range(c.start, c.end)), c.count);
    }
}

TEST_F(Statistics, DurationIsTruncatedToWholeSecondsAfterEachRecord) {
    addRecord(3, false, 0, t0 - 5000, 1500.7);
    addRecord(3, false, 0, t0 - 3000, 1500.7);
    EXPECT_EQ(container.completedPomodorosDurationInTimeInterval(*range(day, t0)), 3000);
}

TEST_F(Statistics, TotalRangeReachesFromTheEarliestStartToNow) {
    auto total = container.totalTimeInterval();
    EXPECT_EQ(total->startTimeStamp(), day);
    EXPECT_EQ(total->endTimeStamp(), t0);

    addRecord(3, false, 0, 0); // before any record could be made: left out
    addRecord(3, false, 0, KTPomodoro::kEarliestPossibleTime - 1);
    addRecord(3, false, 0, day - 5000);
    addRecord(3, false, 0, day - 3000);
    total = container.totalTimeInterval();
    EXPECT_EQ(total->startTimeStamp(), day - 5001);
    EXPECT_EQ(total->endTimeStamp(), t0);

    addRecord(3, false, 0, t0 + 50);
    EXPECT_EQ(container.totalTimeInterval()->endTimeStamp(), t0 + 51);
}

TEST_F(Statistics, IndexFilesCompletedWorkByTaskAndStrangersUnderTheDefaultTask) {
    // Work without a task id was in no task's list, though in the totals: a report's shares of the
    // tasks fell short of its total.
    list->tasksInTimerList = {"a"};
    auto withTask = [&](std::shared_ptr<KTPomodoro> record, std::optional<std::string> task) {
        record->setParentTaskID(std::move(task));
        return record;
    };
    auto a1 = withTask(addRecord(3, false, 0, t0 - 9000), "a");
    auto deleted = withTask(addRecord(3, false, 0, t0 - 7000), "deleted task");
    withTask(addRecord(3, true, 1, t0 - 5500, 300), "a");
    withTask(addRecord(4, false, 2, t0 - 5000, 1500, t0 - 4900), "a");
    auto a2 = withTask(addRecord(3, false, 2, t0 - 3000), "a");
    auto withoutTask = withTask(addRecord(3, false, 4, t0 - 1500), std::nullopt);

    const auto& index = container.pomodorosArrayByTaskIdDictionary();
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("a"), (KTPomodorosContainer::PomodorosArray{a1, a2}));
    EXPECT_EQ(index.at("KTDefaultTask"), (KTPomodorosContainer::PomodorosArray{deleted, withoutTask}));
    EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*ZKTimeInterval::today()), 4u);

    auto later = withTask(addRecord(3, false, 6, t0 - 100, 60), "a"); // the index follows
    EXPECT_EQ(container.pomodorosArrayByTaskIdDictionary().at("a").back(), later);
}

// The range searches rely on the records' order, and a single stored start that is not a number
// broke the sort: with the stored order [today 08:00, NaN, yesterday 19:00, today 01:00] today
// counted 1 and yesterday 0. A NaN start read as missing then became 0 and counted again, two
// damaged records at one start overlapped so one was cut on loading, and a record starting at
// +inf ended the overlap search of manual entry at once. Records without finite times or with a
// start before 2001 are kept (and saved again) but take no place in the order and count nowhere.
TEST_F(Statistics, RecordsWithoutPossibleTimesAreKeptButCountNowhere) {
    // Later, finite but absurd lengths and skip times overlapped every later record, so loading or
    // merging cut them all, and a length of 1e19 s overflowed the worked-time sum (undefined; a
    // negative total in Release). Records longer than a day or outside 2001-2100 have no possible
    // times either.
    struct Case {
        const char* name;
        double start, length;
        std::int64_t state = 3;
        double skip = 0;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"StartNotANumber", std::nan(""), 1500},
        {"StartMinusInfinity", -inf, 1500},
        {"StartInfinity", inf, 1500},
        {"StartZero", 0, 1500},
        {"StartJustBefore2001", KTPomodoro::kEarliestPossibleTime - 1, 1500},
        {"StartJustAfter2100", KTPomodoro::kLatestPossibleTime + 1, 1500},
        {"LengthNotANumber", day + 7200, std::nan("")},
        {"LengthInfinity", day + 7200, inf},
        {"LengthOfTenToTheTwelve", day + 7200, 1e12},
        {"LengthOfTenToTheNineteen", day + 7200, 1e19},
        {"LengthJustOverADay", day + 7200, KTPomodoro::kLongestPossibleLength + 1},
        {"LengthNegative", day + 7200, -1e19},
        {"SkippedAtTenToTheFifteen", day + 7200, 1500, 4, 1e15},
        {"SkippedMoreThanADayAfterItsStart", day + 7200, 1500, 4, day + 7200 + 86401},
        {"SkippedAtNoTime", day + 7200, 1500, 4, std::nan("")},
    };
    list->tasksInTimerList = {"task"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.deleteAllChilds();
        addRecord(3, false, 0, day + 8 * 3600);
        addRecord(c.state, false, 0, c.start, c.length, c.skip)->setID("damaged");
        addRecord(3, false, 0, day - 5 * 3600);
        addRecord(c.state, false, 0, c.start, c.length, c.skip)->setID("damaged twin");
        addRecord(3, false, 0, day + 3600);
        for (const auto& child : container.childItems())
            std::static_pointer_cast<KTPomodoro>(child)->setParentTaskID("task");
        const Value stored = ZKTreeItemDictionary::toDictionary(container);
        LogCapture log;

        container.configureWithDictionary(stored,
                                          ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions());
        container.sortPomodorosAndCutCrosses();

        const auto today = ZKTimeInterval::today();
        EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*today), 2u);
        EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*range(day - 86400, day)), 1u);
        EXPECT_EQ(container.completedPomodorosDurationInTimeInterval(*today), 3000);
        EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*range(-inf, inf)), 3u);
        EXPECT_EQ(container.pomodorosArrayByTaskIdDictionary().at("task").size(), 3u);
        EXPECT_EQ(container.totalTimeInterval()->startTimeStamp(), day - 5 * 3600 - 1);
        EXPECT_EQ(container.totalChildAtIndex(0)->ID(), "damaged");
        EXPECT_EQ(container.totalChildAtIndex(1)->ID(), "damaged twin");
        EXPECT_EQ(ZKTreeItemDictionary::toDictionary(container)["children"].array().size(), 5u);
        // Logged once each, besides the reader's note on a stored value it cannot take.
        EXPECT_EQ(std::ranges::count_if(log.lines,
                                        [](const std::string& line) {
                                            return line.find("without possible times") != std::string::npos;
                                        }),
                  2);

        auto entered = KTPomodorosContainer::pomodoroWith(1500, "task", day + 3000);
        container.addPomodoro(entered);
        EXPECT_EQ(entered->startTimeStamp(), day + 3600 - 1500 - 0.1);
    }
}

// The order of the records puts those without possible times first, but only a change of a start
// re-sorted them: a length edited past a day (the intervals tab takes up to a year, and such a
// record overlaps nothing) left the record in place with an order key of minus infinity, so the
// binary searches over the order skipped real records, and the per-task index kept counting it.
TEST_F(Statistics, ALengthEditedPastADayKeepsTheOrderAndTheIndex) {
    list->tasksInTimerList = {"task"};
    for (double start : {t0 - 4 * 86400.0, t0 - 3 * 86400.0, t0 - 86400.0, t0 - 43200.0})
        addRecord(3, false, 0, start)->setParentTaskID("task");
    const auto edited = std::static_pointer_cast<KTPomodoro>(container.totalChildAtIndex(1));
    const auto all = range(t0 - 5 * 86400.0, t0);
    ASSERT_EQ(container.completedPomodorosCountInTimeInterval(*all), 4u);
    ASSERT_EQ(container.pomodorosArrayByTaskIdDictionary().at("task").size(), 4u);

    const double length = 25 * 3600.0;
    ASSERT_EQ(edited->canSetStartTimeStamp(edited->startTimeStamp(), length), KTPomodoro::Acceptable);
    edited->setCommonTimeInterval(length);

    EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*range(t0 - 4 * 86400.0 - 60, t0)), 3u);
    EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*all), 3u);
    EXPECT_EQ(container.pomodorosArrayByTaskIdDictionary().at("task").size(), 3u);
    // And back to a possible length: counted again.
    edited->setCommonTimeInterval(1500);
    EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*all), 4u);
    EXPECT_EQ(container.pomodorosArrayByTaskIdDictionary().at("task").size(), 4u);

    // A new record of such a length goes where the order puts it, not among the others by its start.
    auto added = ZKTreeItem::create<KTPomodoro>();
    added->setCompletionState(3);
    added->setStartTimeStamp(t0 - 2 * 86400.0);
    added->setCommonTimeInterval(length);
    container.addPomodoro(added);
    EXPECT_EQ(container.totalChildAtIndex(0), added);
    EXPECT_EQ(container.completedPomodorosCountInTimeInterval(*all), 4u);
}

class ManualEntry : public TimerFixture {};

TEST_F(ManualEntry, RecordIsMovedBeforeEachRecordItMeets) {
    addRecord(3, false, 0, day + 2000, 1500);
    auto entered = KTPomodorosContainer::pomodoroWith(1500, "task", day + 1000);
    container.addPomodoro(entered);
    EXPECT_DOUBLE_EQ(entered->startTimeStamp(), day + 499.9);
    EXPECT_EQ(entered->parent(), &container);
    EXPECT_EQ(records(day), "W0@499.9 W0@2000");

    addRecord(3, false, 0, day + 1200, 300); // appended: sorted below
    container.sortPomodoros();
    auto second = KTPomodorosContainer::pomodoroWith(1500, "task", day + 1000);
    container.addPomodoro(second);
    EXPECT_DOUBLE_EQ(second->startTimeStamp(), day + 499.9 - 1500 - 0.1);
    EXPECT_EQ(records(day), "W0@-1000.2 W0@499.9 W0@1200 W0@2000");
}

TEST_F(ManualEntry, CountIsLaidEndToEndBackwardsFromNow) {
    container.addPomodorosCount(3, 1500, "task");
    EXPECT_EQ(records(t0), "W0@-4500.2 W0@-3000.1 W0@-1500");
    EXPECT_EQ(container.lastPomodoro()->parentTaskID(), "task");
    EXPECT_FALSE(container.lastPomodoro()->parentPomodoroID());
}

TEST_F(ManualEntry, CountSkipsOverPresentRecordsAndAnnouncesOnlyTheLast) {
    addRecord(3, false, 0, t0 - 2000, 1500);
    list->events.clear();
    container.addPomodorosCount(2, 1500, "task");
    EXPECT_EQ(records(t0), "W0@-5000.2 W0@-3500.1 W0@-2000");
    EXPECT_EQ(std::count(list->events.begin(), list->events.end(), "added KTPomodoro"), 1);
}

TEST_F(ManualEntry, CountPlacedBetweenPresentRecordsKeepsStartOrder) {
    addRecord(3, false, 0, t0 - 6000, 1500);
    addRecord(3, false, 0, t0 - 2000, 1500);
    container.addPomodorosCount(3, 1500, "task");
    EXPECT_EQ(records(t0), "W0@-9000.2 W0@-7500.1 W0@-6000 W0@-3500.1 W0@-2000");
}

TEST_F(ManualEntry, BackwardSearchFindsTheLatestOverlapFromTheGivenPosition) {
    addRecord(3, false, 0, day + 1000, 1500);
    addRecord(3, false, 0, day + 3000, 1500);
    addRecord(3, false, 0, day + 5000, 1500);
    auto probe = KTPomodorosContainer::pomodoroWith(2500, std::nullopt, day + 2000);
    std::size_t index = 2;
    EXPECT_EQ(container.crossedPomodoroForPomodoro(*probe, &index)->startTimeStamp(), day + 3000);
    EXPECT_EQ(index, 1u);
    index = 0;
    EXPECT_EQ(container.crossedPomodoroForPomodoro(*probe, &index)->startTimeStamp(), day + 1000);
    auto apart = KTPomodorosContainer::pomodoroWith(400, std::nullopt, day + 2600);
    index = 2;
    EXPECT_EQ(container.crossedPomodoroForPomodoro(*apart, &index), nullptr);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(container.crossedPomodoroForPomodoro(*probe)->startTimeStamp(), day + 3000);
}

} // namespace
