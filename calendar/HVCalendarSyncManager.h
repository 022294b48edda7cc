#pragma once

#include "calendar/ZKCalendarSyncManager.h"

#include <memory>

class HVAppSettings;

// The calendar mirror that also mirrors the all-day flag and one reminder per task as the event's
// alarm. Its data source must be an HVCalendarSyncManagerDataSource, which hands over the settings
// (the time of day of all-day reminders).
class HVCalendarSyncManager : public ZKCalendarSyncManager {
  public:
    using ZKCalendarSyncManager::ZKCalendarSyncManager;

    // None without such a data source.
    std::shared_ptr<HVAppSettings> appSettings() const;

    // Merges the all-day flag and the reminder of the task and its event against the base (none:
    // nothing agreed yet); true when the event changed.
    bool syncRemindDateWithEventTaskBaseTask(CalendarEvent& event, KTTask& task, KTTask* baseTask);
    // How long before the event's start the task's alarm sits; for an all-day task counted from
    // the settings' reminder time of day. Zero for no task.
    double csiRemindMeDateForTask(const KTTask* task) const;
    // Leads closer than 2 s are equal.
    bool isCsiRemindMeDateEqualTo(const KTTask* task, const KTTask* other) const;
    bool isCsiRemindMeDateEqualToTimeInterval(const KTTask* task, double lead) const;

  protected:
    CalendarEvent ekEventWithCalendarSyncableItemForCalendar(const KTTask& item,
                                                             const CalendarInfo& calendar) override;
    void syncLocalCalendarSyncableItem(KTTask& item, KTTask* base, CalendarEvent& event,
                                       bool& hasChanges) override;
};
