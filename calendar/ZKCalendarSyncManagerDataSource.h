#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVAppSettings;
class KTTask;
class ZKCalendarSyncManager;

// Answers the calendar mirror's settings and the tasks it mirrors. Called on the main thread.
class ZKCalendarSyncManagerDataSource {
  public:
    virtual ~ZKCalendarSyncManagerDataSource() = default;

    virtual bool calendarSyncManagerIsSynchronizationEnabled(ZKCalendarSyncManager& manager) = 0;
    // The selected-calendars string; none when never set.
    virtual std::optional<std::string>
    calendarSyncManagerSelectedCalendarIdentifiersString(ZKCalendarSyncManager& manager) = 0;
    // The tasks to mirror (those without a due date in the span are left out by the manager).
    virtual std::vector<std::shared_ptr<KTTask>>
    calendarSyncManagerSyncedTasksArray(ZKCalendarSyncManager& manager) = 0;
};

// The data source of the manager with reminder alarms: it also hands over the settings object.
class HVCalendarSyncManagerDataSource : public ZKCalendarSyncManagerDataSource {
  public:
    virtual std::shared_ptr<HVAppSettings> calendarSyncManagerGetAccessToAppSettings() = 0;
};
