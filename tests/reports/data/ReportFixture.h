/*
 * Sets up a task list, its settings and a report over it, so that a test can add tasks and records
 * and then read what the report shows. The fixture is itself the list's callback and hands it the
 * settings. The constructor sets the callback and starts observation before the report receives
 * the list.
 */
#pragma once

#include "platform/foundation/Calendar.h"
#include "reports/data/KTReportData.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"
#include "timer/KTPomodorosContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A live task list with a report over it; dates are local ("2026-03-10 00:00:00") in the calendar
// the test pins.
class ReportFixture : public KTTasksListCallBack {
  public:
    ReportFixture() {
        settings->setPomodoroLenght(25);
        list->setCallBack(this);
        list->beginObservation();
        list->tasksContainer()->loadOrCreateFilterObject();
        report.setList(list.get());
    }
    // Runs before the members are destroyed, so the list drops its pointer to the fixture first,
    // even if something else still holds the list.
    ~ReportFixture() override { list->setCallBack(nullptr); }

    bool tasksListShouldHideOther(const KTTasksList&) override { return hideOther; }
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }

    static double at(const std::string& local) {
        auto date = Calendar::current()->parse(local, "yyyy-MM-dd HH:mm:ss");
        // A date that cannot be parsed fails the test but does not stop it; the caller goes on
        // with 0.
        EXPECT_TRUE(date) << local;
        return date.value_or(0);
    }

    std::shared_ptr<KTTask> addTask(const std::string& title) {
        auto task = countedTask(title);
        // Inserts before the last child, so the container must already hold one: with 3 children
        // the new task gets index 2.
        list->tasksContainer()->addChild(task, list->tasksContainer()->totalChildsCount() - 1);
        return task;
    }
    // A completed work interval of the task; records may come in any order.
    void record(const KTTask& task, double start, double length = 1500) {
        auto record = KTPomodorosContainer::pomodoroWith(length, task.ID(), start);
        list->pomodorosContainer()->addChild(record, list->pomodorosContainer()->totalChildsCount());
        list->pomodorosContainer()->sortPomodoros();
    }
    void period(const std::string& start, const std::string& end) {
        auto range = ZKTimeInterval::create<ZKTimeInterval>();
        range->setStartTimeStamp(at(start));
        range->setEndTimeStamp(at(end));
        report.setTimeInterval(range);
    }

    TemporaryFolder home;
    // Declared before settings and list, so the variable is set when they are created.
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
    bool hideOther = false;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
    // Declared last and so destroyed first, while the list whose raw pointer it was given still
    // exists.
    KTReportData report;
};
