/*
 * Puts a live task list under test doubles for time, calendar, home folder, alerts and application
 * context. The constructor makes the fixture the list's callback, starts the observation and only
 * then adds the task. Tests store finished intervals through `record` and read them back as start
 * and end pairs through `spans`.
 */
#pragma once

#include "settings/KTAppSettings.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeApplicationContext.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A real task list on virtual time (Monday 2024-05-06 12:00 in Berlin, 25-minute work intervals)
// holding the task "A" and the default task, with the alerts recorded.
class DetailsFixture : public ::testing::Test, public KTTasksListCallBack {
  protected:
    DetailsFixture() {
        context.tags = list->tagsContainer();
        settings->setPomodoroLenght(25);
        list->setCallBack(this);
        list->beginObservation();
        task = countedTask("A");
        list->tasksContainer()->addChild(task, 0);
    }
    // Members are destroyed after this body, so the list is detached while it still exists and
    // cannot call a fixture that is half gone.
    ~DetailsFixture() override { list->setCallBack(nullptr); }

    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }

    // Text that does not parse gives 0 instead of failing, so a mistyped time shows up as a wrong
    // timestamp.
    static double at(const std::string& localTime) {
        return Calendar::current()->parse(localTime, "yyyy-MM-dd HH:mm:ss").value_or(0);
    }
    // A completed work interval of the task, `minutes` long.
    std::shared_ptr<KTPomodoro> record(const std::string& localStart, double minutes = 25,
                                       const std::shared_ptr<KTTask>& owner = nullptr) {
        // The interval names its owner by ID. The default 25 minutes become 1500 seconds.
        auto pomodoro =
            KTPomodorosContainer::pomodoroWith(minutes * 60, (owner ? owner : task)->ID(), at(localStart));
        list->pomodorosContainer()->addPomodoro(pomodoro);
        return pomodoro;
    }
    // Start and end of each of the task's intervals, oldest first.
    std::vector<std::pair<double, double>> spans() const {
        std::vector<std::pair<double, double>> spans;
        for (const auto& pomodoro : task->pomodorosArray())
            spans.emplace_back(pomodoro->startTimeStamp(),
                               pomodoro->startTimeStamp() + pomodoro->commonTimeInterval());
        return spans;
    }

    // Stands before the scheduler, whose initializer calls `at` and so reads the current calendar.
    PinnedCalendar calendar{"Europe/Berlin", 2, "en_US"};
    FakeScheduler scheduler{at("2024-05-06 12:00:00")};
    // Declared before the variable that takes its path, and so destroyed after it.
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeAlertPort alerts;
    FakeApplicationContext context;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
    std::shared_ptr<KTTask> task;
};
