#pragma once

#include <string>

class ZKCalendarSyncManager;

// Receives the calendar mirror's reports and stores its settings. Called on the main thread.
class ZKCalendarSyncManagerDelegate {
  public:
    virtual ~ZKCalendarSyncManagerDelegate() = default;

    // The access state changed, or access was refused while switching the mirror on.
    virtual void calendarSyncManagerAccessibilityDidChangeTo(ZKCalendarSyncManager& manager,
                                                             bool granted) = 0;
    // The calendar list was replaced, or the chosen calendar was refused.
    virtual void calendarSyncManagerCalendarsListDidUpdate(ZKCalendarSyncManager& manager) = 0;
    // The outermost synchronisation step ended, or access was refused, or the mirror is off.
    virtual void calendarSyncManagerSyncFinished(ZKCalendarSyncManager& manager) = 0;
    virtual void calendarSyncManagerSetSelectedCalendarIdentifiersString(ZKCalendarSyncManager& manager,
                                                                         const std::string& selection) = 0;
    virtual void calendarSyncManagerSetIsSynchronizationEnabled(ZKCalendarSyncManager& manager,
                                                                bool enabled) = 0;
};
