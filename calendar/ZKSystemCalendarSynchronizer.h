#pragma once

#include "tasks/ZKTreeItemWithTitle.h"

#include <memory>
#include <optional>
#include <string>

struct CalendarInfo;

// A snapshot of one of the user's calendars: its identifier and its title when it was taken. The
// calendar mirror keeps the last target calendar this way ("lastSyncedCalendar") to tell a rename
// made on this device from one made on another. Persisted keys: the titled item's, "calendarID".
class ZKSystemCalendarSynchronizer : public ZKTreeItemWithTitle {
  public:
    explicit ZKSystemCalendarSynchronizer(Creation c) : ZKTreeItemWithTitle(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    static std::shared_ptr<ZKSystemCalendarSynchronizer> calendarWithEKCalendar(const CalendarInfo& calendar);
    static std::shared_ptr<ZKSystemCalendarSynchronizer> calendarWithIDTitle(const std::string& calendarID,
                                                                             const std::string& title);

    // ---- Persisted keys -------------------------------------------------------------------------
    const std::optional<std::string>& calendarID() const { return calendarID_; }
    void setCalendarID(std::optional<std::string> calendarID);

  private:
    std::optional<std::string> calendarID_;
};

// The same snapshot under the second product's class name, so stored files naming it load.
class HVCalendar : public ZKSystemCalendarSynchronizer {
  public:
    explicit HVCalendar(Creation c) : ZKSystemCalendarSynchronizer(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
};
