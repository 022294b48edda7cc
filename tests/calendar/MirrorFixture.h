#pragma once

#include "calendar/HVCalendarSyncManager.h"
#include "calendar/ZKCalendarSyncManagerDataSource.h"
#include "calendar/ZKCalendarSyncManagerDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/HVAppSettings.h"
#include "tasks/KTTask.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeCalendarStore.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/support/TemporaryFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A calendar mirror on a fake store, with the test as its data source and delegate: the delegate
// stores what it is asked to into the fields the data source answers. Calendar and clock pinned
// (Europe/Berlin, Monday 6 May 2024 12:00), virtual time from there.
class MirrorFixture : public PinnedCalendarTest,
                      public HVCalendarSyncManagerDataSource,
                      public ZKCalendarSyncManagerDelegate {
  public:
    using PinnedCalendarTest::at;
    using PinnedCalendarTest::local;

    void SetUp() override {
        pin("Europe/Berlin", 2);
        scheduler.emplace(at("2024-05-06 12:00:00"));
        defaults = std::make_unique<UserDefaults>(folder.path() + "/defaults.plist");
        settings = ZKTreeItem::create<HVAppSettings>();
        auto owned = std::make_unique<FakeCalendarStore>();
        store = owned.get();
        manager = std::make_unique<HVCalendarSyncManager>(std::move(owned), *defaults, folder.path());
        followFileWork();
    }
    // The calendar's files are read and written on the mirror's queue: virtual time waits for that
    // work after each step, while the returned token lives.
    void followFileWork() {
        fileWork = scheduler->waitForBackground([this] {
            if (manager) {
                ASSERT_TRUE(manager->waitForFileWork(60)) << "the calendar's file work did not end";
            }
        });
    }
    void TearDown() override {
        manager.reset();
        scheduler.reset();
        PinnedCalendarTest::TearDown();
    }

    // Sets the collaborators and lets the access check and the first synchronisation run.
    void connect() {
        manager->setDelegate(this);
        manager->setDataSource(this);
        manager->checkAccessAndSync();
        scheduler->advance(1);
    }

    // A task due at that local time without a reminder, as the data source hands it over.
    std::shared_ptr<KTTask> addTask(const std::string& title, const std::string& due) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle(title);
        task->setDueDate(at(due));
        task->setRemindMeDate(-1);
        tasks.push_back(task);
        return task;
    }
    CalendarInfo calendarNamed(const std::string& title) const {
        for (const auto& calendar : store->calendars())
            if (calendar.title == title) return calendar;
        ADD_FAILURE() << "no calendar " << title;
        return {};
    }

    // "title start-end [all-day] [alarm offsets]" of each stored event, sorted by start.
    std::string storedEvents(const std::string& calendarIdentifier) const;
    // "title due remind ids" of each task.
    std::string taskStates() const;
    // The titles of the tasks of the last synchronisation.
    std::string baseTitles() const;

    // ---- Data source ----------------------------------------------------------------------------
    bool calendarSyncManagerIsSynchronizationEnabled(ZKCalendarSyncManager&) override { return enabled; }
    std::optional<std::string>
    calendarSyncManagerSelectedCalendarIdentifiersString(ZKCalendarSyncManager&) override {
        return selection;
    }
    std::vector<std::shared_ptr<KTTask>>
    calendarSyncManagerSyncedTasksArray(ZKCalendarSyncManager&) override {
        return tasks;
    }
    std::shared_ptr<HVAppSettings> calendarSyncManagerGetAccessToAppSettings() override { return settings; }

    // ---- Delegate -------------------------------------------------------------------------------
    void calendarSyncManagerAccessibilityDidChangeTo(ZKCalendarSyncManager&, bool granted) override {
        accessReports.push_back(granted);
    }
    void calendarSyncManagerCalendarsListDidUpdate(ZKCalendarSyncManager&) override { ++listUpdates; }
    void calendarSyncManagerSyncFinished(ZKCalendarSyncManager&) override { ++syncsFinished; }
    void calendarSyncManagerSetSelectedCalendarIdentifiersString(ZKCalendarSyncManager&,
                                                                 const std::string& value) override {
        selection = value;
    }
    void calendarSyncManagerSetIsSynchronizationEnabled(ZKCalendarSyncManager&, bool value) override {
        enabled = value;
    }

    TemporaryFolder folder;
    std::optional<FakeScheduler> scheduler;
    std::shared_ptr<void> fileWork;
    std::unique_ptr<UserDefaults> defaults;
    FakeAlertPort alerts;
    FakeUrlOpener opener;
    FakeCalendarStore* store = nullptr;
    std::unique_ptr<HVCalendarSyncManager> manager;

    bool enabled = true;
    std::optional<std::string> selection;
    std::vector<std::shared_ptr<KTTask>> tasks;
    std::shared_ptr<HVAppSettings> settings;
    std::vector<bool> accessReports;
    int listUpdates = 0;
    int syncsFinished = 0;
};
