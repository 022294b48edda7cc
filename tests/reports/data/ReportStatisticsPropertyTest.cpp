#include "reports/data/KTReportData.h"
#include "reports/data/ReportRecords.h"

#include "tests/reports/data/RandomReport.h"
#include "tests/support/PinnedCalendar.h"

#include <rapidcheck/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

using Tasks = KTFilteredTaskContainer::TasksArray;

// Skipped work of the tasks, from every record: a record belongs to its task if the timer counts
// that task, else (also without a task) to the default task.
std::int64_t skippedOf(KTTasksList& list, const Tasks& tasks, const ZKTimeInterval& range) {
    std::set<std::string> ids;
    for (const auto& task : tasks) ids.insert(task->ID());
    const KTPomodorosContainer& records = *list.pomodorosContainer();
    std::int64_t skipped = 0;
    for (std::size_t i = 0; i < records.totalChildsCount(); ++i) {
        const KTPomodoro* record = records.countedPomodoroAt(i);
        if (!record || record->completionState() != ZKTimerState::Skipped || record->isRest() ||
            !record->wasStartedInTimeInterval(range))
            continue;
        const std::string& id = record->parentTaskID() ? *record->parentTaskID() : KTTask::defaultTaskID();
        skipped += ids.count(list.pomodorsContainerDoesTaskWithIDVisibleInPomodoro(records, id) ? id
                                                                                             : KTTask::defaultTaskID());
    }
    return skipped;
}

// The period's answers asked of each task (or of the whole list), as the rule of the filtered
// container puts them: what the report computed from one pass over the period's records must equal.
struct Answers {
    std::uint64_t count = 0;
    std::int64_t seconds = 0;
    double work = 0;
    std::int64_t skipped = 0;
    std::int64_t accuracy = 0;
    std::vector<std::tuple<KTTask*, std::uint64_t, std::uint64_t>> tasksWithWork;
    bool operator==(const Answers&) const = default;
};

Answers askedOfEachTask(const KTReportData& report, const ZKTimeInterval& range) {
    const KTFilteredTaskContainer& container = report.filteredTaskContainer();
    KTTasksList& list = *container.list();
    Answers answers;
    if (const auto summed = container.summedTasks()) {
        for (const auto& task : *summed) {
            answers.count += task->completedPomodorosCountInTimeInterval(range);
            answers.seconds += std::int64_t(task->completedPomodorosDurationInTimeInterval(range));
            answers.work += task->workTimeIntervalInTimeInterval(range);
        }
        answers.skipped = skippedOf(list, *summed, range);
    } else {
        answers.count = list.completedPomodorosCountInTimeInterval(range);
        answers.seconds = list.completedPomodorosDurationInTimeInterval(range);
        answers.work = list.workTimeIntervalInTimeInterval(range);
        answers.skipped = list.skipedPomodorosCountInTimeInterval(range);
    }
    const Tasks withWork = container.selectTask() ? Tasks{container.selectTask()}
                                                  : container.filterTasksArray(list.tasksArrayInTimeInterval(range));
    for (const auto& task : withWork)
        answers.tasksWithWork.emplace_back(task.get(), task->completedPomodorosCountInTimeInterval(range),
                                           task->completedPomodorosDurationInTimeInterval(range));
    std::int64_t estimated = 0, done = 0;
    for (const auto& task : container.tasksArrayCompletedInTimeInterval(range)) {
        if (task->expectedIntervals() <= 0) continue;
        estimated += task->expectedIntervals();
        done += std::int64_t(task->completedPomodorosCount());
    }
    if (done != 0) answers.accuracy = std::int64_t(std::floor(float(done - estimated) / float(done) * 100.0f + 0.5f));
    return answers;
}

Answers reported(const KTReportData& report, const ZKTimeInterval& range) {
    Answers answers;
    answers.count = std::uint64_t(report.totalPomodoroCountWithCompletionState(3));
    answers.seconds = report.filteredTaskContainer().completedPomodorosDurationInTimeInterval(range);
    answers.work = report.totalDuration();
    answers.skipped = report.totalPomodoroCountWithCompletionState(4);
    answers.accuracy = report.estimationAccuracyForSelectedPeriod();
    for (const auto& [task, sums] : report.filteredTaskContainer().tasksWithWorkInTimeInterval(range))
        answers.tasksWithWork.emplace_back(task.get(), sums.count, sums.seconds);
    return answers;
}

} // namespace

RC_GTEST_PROP(ReportStatisticsProperty, OnePassEqualsAskingEachTask, ()) {
    PinnedCalendar pinned(*rc::gen::element<std::string>("Europe/Berlin", "America/New_York"), 2);
    RandomReport random;
    // Some tasks done in the first months, with estimates.
    for (const auto& task : random.tasks) {
        task->setExpectedIntervals(*rc::gen::inRange(0, 6));
        if (*rc::gen::inRange(0, 2) == 0) continue;
        // Done at a moment of the first months, which becomes its completion time.
        FakeScheduler clock{random.origin + *rc::gen::inRange(0, 120) * 86400.0};
        task->setCompletionState(3);
    }
    const auto [start, end] = random.period();
    auto range = ZKTimeInterval::create<ZKTimeInterval>();
    range->setStartTimeStamp(start);
    range->setEndTimeStamp(end);
    random.fixture.report.setTimeInterval(range);
    const Answers expected = askedOfEachTask(random.fixture.report, *range);
    const Answers actual = reported(random.fixture.report, *range);
    RC_ASSERT(actual == expected);
}

// "All data" reads each summed task's span from its records in place: the span the task gives,
// also with records after now a second or less apart.
RC_GTEST_PROP(ReportStatisticsProperty, ATasksSpanReadInPlaceIsTheTasksOwn, ()) {
    PinnedCalendar pinned("Europe/Berlin", 2);
    RandomReport random;
    FakeScheduler clock{random.origin + *rc::gen::inRange(0, 430) * 86400.0 + *rc::gen::inRange(0, 86400)};
    // Work started after now, under a second apart: only some of it moves the end.
    for (int k = *rc::gen::inRange(0, 4); k > 0; --k) random.fixture.record(*random.tasks[0], clock.now() + 0.6 * k);
    for (const auto& task : random.tasks) {
        const auto own = task->totalTimeInterval();
        const auto seed = ZKTimeInterval::clearTimeInterval();
        double start = seed->startTimeStamp(), end = seed->endTimeStamp();
        ReportRecords::widenBy(ReportRecords::ofTask(*random.fixture.list, *task), start, end);
        RC_ASSERT(start == own->startTimeStamp());
        RC_ASSERT(end == own->endTimeStamp());
    }
}

// What a report keeps from one question to the next (the span's work by task, the tasks passing the
// filter) gives way to any change of the records, the tasks or the filter: the answers after a change
// are those of the changed list.
RC_GTEST_PROP(ReportStatisticsProperty, AnswersFollowAChangeAfterAQuestion, ()) {
    PinnedCalendar pinned("Europe/Berlin", 2);
    RandomReport random;
    const auto [start, end] = random.period();
    auto range = ZKTimeInterval::create<ZKTimeInterval>();
    range->setStartTimeStamp(start);
    range->setEndTimeStamp(end);
    KTReportData& report = random.fixture.report;
    report.setTimeInterval(range);
    reported(report, *range);

    KTPomodorosContainer& records = *random.fixture.list->pomodorosContainer();
    const auto task = random.tasks[std::size_t(*rc::gen::inRange(0, 5))];
    const auto record = [&] {
        return std::static_pointer_cast<KTPomodoro>(
            records.totalChildAtIndex(std::size_t(*rc::gen::inRange<std::size_t>(0, records.totalChildsCount()))));
    };
    const double inPeriod = start + *rc::gen::inRange(0, 400) * 86400.0;
    switch (*rc::gen::inRange(0, 13)) {
    case 0: random.fixture.record(*task, inPeriod); break;
    case 1: if (records.totalChildsCount()) records.deleteChildsArray({record()}); break;
    case 2: if (records.totalChildsCount()) record()->setCommonTimeInterval(777); break;
    case 3: if (records.totalChildsCount()) record()->setStartTimeStamp(inPeriod); break;
    case 4: if (records.totalChildsCount()) record()->setParentTaskID(task->ID()); break;
    case 5: if (records.totalChildsCount()) record()->setCompletionState(ZKTimerState::Skipped); break;
    case 6: if (task != random.tasks[3]) random.fixture.list->tasksContainer()->deleteChildsArray({task}); break;
    case 7: task->tagsCount() ? task->removeTagAtIndex(0) : task->addTag("a"); break;
    case 8: task->setIsSyncingWithPomodoro(!task->isSyncingWithPomodoro()); break;
    case 9: task->setCompletionState(task->completionState() == 3 ? 0 : 3); break;
    case 10: task->setExpectedIntervals(task->expectedIntervals() + 2); break;
    case 11: report.filterObject()->addTag("b"); break;
    case 12: {
        // The task whose records were filed under the default task arrives.
        auto gone = countedTask("Gone");
        gone->setID("gone");
        random.fixture.list->tasksContainer()->addChild(gone, 0);
        break;
    }
    }
    RC_ASSERT(reported(report, *range) == askedOfEachTask(report, *range));
}
