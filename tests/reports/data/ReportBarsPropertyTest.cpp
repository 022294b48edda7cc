#include "reports/data/ReportBars.h"

#include "tasks/HVFilterObject.h"
#include "tests/reports/data/ReportFixture.h"
#include "tests/support/PinnedCalendar.h"
#include "timer/ZKTimerProtocol.h"

#include <rapidcheck/gtest.h>

namespace {

// What one question about the bar's span answers, by the rule of the filtered container: the
// chosen task's own sums, else the sums of the tasks passing the filter, else the whole list's.
std::pair<std::uint64_t, std::int64_t> askedPerBar(const KTFilteredTaskContainer& container,
                                                   const ReportBars::Span& bar) {
    auto span = ZKTimeInterval::create<ZKTimeInterval>();
    span->setStartTimeStamp(bar.start);
    span->setEndTimeStamp(bar.end);
    if (auto task = container.selectTask())
        return {task->completedPomodorosCountInTimeInterval(*span),
                std::int64_t(task->completedPomodorosDurationInTimeInterval(*span))};
    if (container.isFilterEnabled()) {
        std::uint64_t count = 0;
        std::int64_t seconds = 0;
        for (const auto& task : container.filterTasksArray(container.list()->tasksContainer()->allTasksArray())) {
            count += task->completedPomodorosCountInTimeInterval(*span);
            seconds += std::int64_t(task->completedPomodorosDurationInTimeInterval(*span));
        }
        return {count, seconds};
    }
    return {container.list()->completedPomodorosCountInTimeInterval(*span),
            container.list()->completedPomodorosDurationInTimeInterval(*span)};
}

} // namespace

RC_GTEST_PROP(ReportBarsProperty, OnePassEqualsAskingEachBar, ()) {
    PinnedCalendar pinned(*rc::gen::element<std::string>("Europe/Berlin", "America/New_York", "America/Santiago"),
                          *rc::gen::element(1, 2));
    ReportFixture fixture;
    const std::vector<std::shared_ptr<KTTask>> tasks = {fixture.addTask("A"), fixture.addTask("B"),
                                                        fixture.addTask("Untagged"),
                                                        fixture.list->tasksContainer()->defaultTask()};
    tasks[0]->addTag("a");
    tasks[1]->addTag("b");
    const double origin = ReportFixture::at("2026-01-01 00:00:00");
    const auto calendar = Calendar::current();
    const int records = *rc::gen::inRange(0, 60);
    for (int i = 0; i < records; ++i) {
        const double day = calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 420), origin);
        // Mostly on or around the edges of a day, where bars meet.
        const double offset = *rc::gen::oneOf(rc::gen::element(0.0, 1.0, 86397.0, 86398.0, 86399.0, -1.0),
                                              rc::gen::map(rc::gen::inRange(0, 86400), [](int s) { return double(s); }));
        const double length = *rc::gen::element(1500.0, 0.4, 1234.7);
        const int owner = *rc::gen::inRange(0, 5);
        auto record = KTPomodorosContainer::pomodoroWith(length, owner < 4 ? tasks[owner]->ID() : "gone",
                                                         calendar->startOfDay(day) + offset);
        if (*rc::gen::inRange(0, 6) == 0) record->setCompletionState(ZKTimerState::Skipped);
        if (*rc::gen::inRange(0, 6) == 0) record->setIsRest(true);
        fixture.list->pomodorosContainer()->addChild(record, fixture.list->pomodorosContainer()->totalChildsCount());
    }
    fixture.list->pomodorosContainer()->sortPomodoros();

    const int choice = *rc::gen::inRange(0, 4);
    if (choice == 1) fixture.report.filterObject()->addTag("a");
    if (choice == 2) fixture.report.filterObject()->addTag("b");
    if (choice == 3)
        fixture.report.showPreportForTaskAtIndex(
            fixture.report.menuIndexForTaskWithID(tasks[std::size_t(*rc::gen::inRange(0, 4))]->ID()));

    const double start = calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 30), origin);
    const double end = calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 400), start) + 86398;
    const auto step = ReportBars::stepForPeriod(start, end);
    const auto bars = ReportBars::barSpans(step, start, end);
    const auto& container = fixture.report.filteredTaskContainer();
    const auto sums = ReportBars::sumBars(container, bars);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto [count, seconds] = askedPerBar(container, bars[i]);
        RC_ASSERT(sums.counts[i] == count);
        RC_ASSERT(sums.seconds[i] == seconds);
    }
}
