#pragma once

#include "tasks/HVFilterObject.h"
#include "tests/reports/data/ReportFixture.h"
#include "timer/ZKTimerProtocol.h"

#include <rapidcheck.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A random history (records on and around day edges, skipped, breaks, of a task that is gone, of a
// task the timer does not count, without a task) over A (tag a), B (tag b), Untagged, Uncounted
// and the default task, then a random choice: all tasks, a tag filter, or one chosen task.
struct RandomReport {
    ReportFixture fixture;
    std::vector<std::shared_ptr<KTTask>> tasks;
    double origin = 0;

    RandomReport() {
        tasks = {fixture.addTask("A"), fixture.addTask("B"), fixture.addTask("Untagged"),
                 fixture.list->tasksContainer()->defaultTask(), fixture.addTask("Uncounted")};
        tasks[0]->addTag("a");
        tasks[1]->addTag("b");
        tasks[4]->setIsSyncingWithPomodoro(false);
        origin = ReportFixture::at("2026-01-01 00:00:00");
        const auto calendar = Calendar::current();
        const int records = *rc::gen::inRange(0, 60);
        for (int i = 0; i < records; ++i) {
            const double day = calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 420), origin);
            // Mostly on or around the edges of a day, where bars meet.
            const double offset =
                *rc::gen::oneOf(rc::gen::element(0.0, 1.0, 86397.0, 86398.0, 86399.0, -1.0),
                                rc::gen::map(rc::gen::inRange(0, 86400), [](int s) { return double(s); }));
            const double length = *rc::gen::element(1500.0, 0.4, 1234.7);
            const int owner = *rc::gen::inRange(0, 7);
            const std::optional<std::string> id =
                owner < 5 ? std::optional(tasks[std::size_t(owner)]->ID())
                          : owner == 5 ? std::optional<std::string>("gone") : std::nullopt;
            auto record = KTPomodorosContainer::pomodoroWith(length, id, calendar->startOfDay(day) + offset);
            if (*rc::gen::inRange(0, 6) == 0) record->setCompletionState(ZKTimerState::Skipped);
            if (*rc::gen::inRange(0, 6) == 0) record->setIsRest(true);
            fixture.list->pomodorosContainer()->addChild(record,
                                                         fixture.list->pomodorosContainer()->totalChildsCount());
        }
        fixture.list->pomodorosContainer()->sortPomodoros();

        const int choice = *rc::gen::inRange(0, 4);
        if (choice == 1) fixture.report.filterObject()->addTag("a");
        if (choice == 2) fixture.report.filterObject()->addTag("b");
        if (choice == 3)
            fixture.report.showPreportForTaskAtIndex(
                fixture.report.menuIndexForTaskWithID(tasks[std::size_t(*rc::gen::inRange(0, 4))]->ID()));
    }

    // A random period of up to 400 days from the first month on.
    std::pair<double, double> period() const {
        const auto calendar = Calendar::current();
        const double start = calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 30), origin);
        return {start, calendar->adding(CalendarUnit::Day, *rc::gen::inRange(0, 400), start) + 86398};
    }
};
