/*
 * Describes both snapshot classes to the tree-item system and builds filled-in snapshots. Either
 * factory ends in calendarWithIDTitle, which creates the item with its title first and then stores
 * the identifier through the setter.
 */
#include "calendar/ZKSystemCalendarSynchronizer.h"

#include "platform/foundation/CalendarStore.h"

const ZKTreeItemClass& ZKSystemCalendarSynchronizer::treeItemClass() {
    using T = ZKSystemCalendarSynchronizer;
    // Built on the first call and shared by every later one, so the reference stays valid.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("ZKSystemCalendarSynchronizer", ZKTreeItemWithTitle::treeItemClass())
            .key("calendarID", &T::calendarID, &T::setCalendarID)
            .define();
    return c;
}

const ZKTreeItemClass& HVCalendar::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<HVCalendar>("HVCalendar", ZKSystemCalendarSynchronizer::treeItemClass())
            .define();
    return c;
}

std::shared_ptr<ZKSystemCalendarSynchronizer>
ZKSystemCalendarSynchronizer::calendarWithEKCalendar(const CalendarInfo& calendar) {
    return calendarWithIDTitle(calendar.identifier, calendar.title);
}

std::shared_ptr<ZKSystemCalendarSynchronizer>
ZKSystemCalendarSynchronizer::calendarWithIDTitle(const std::string& calendarID, const std::string& title) {
    auto snapshot = itemWithTitle<ZKSystemCalendarSynchronizer>(title);
    snapshot->setCalendarID(calendarID);
    return snapshot;
}

void ZKSystemCalendarSynchronizer::setCalendarID(std::optional<std::string> calendarID) {
    // The string matches the key declared in treeItemClass, so change both together.
    storeProperty("calendarID", calendarID_, std::move(calendarID));
}
