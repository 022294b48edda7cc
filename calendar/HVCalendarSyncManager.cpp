/*
 * Merges a task's all-day flag and reminder with its calendar event, using the base, the task as
 * both sides last agreed on it, to tell which side changed. A side that still equals the base
 * gives way to the one that differs. An alarm's offset is the negated lead of the task, and for
 * all-day tasks the settings' reminder time is taken off the lead first. This merge runs before
 * the parent class's own and raises the change flag they share when it altered the event.
 */
#include "calendar/HVCalendarSyncManager.h"

#include "calendar/ZKCalendarSyncManagerDataSource.h"
#include "settings/HVAppSettings.h"
#include "tasks/KTTask.h"

#include <cmath>

namespace {
constexpr double kOneDay = 86400;
constexpr double kEventLength = 3600;

// The first alarm set for this event at an offset; none when there is none.
CalendarAlarm* relativeAlarm(CalendarEvent& event) {
    // Absolute and default alarms are passed over, so an event with no others counts as having no
    // reminder.
    for (auto& alarm : event.alarms)
        if (!alarm.absoluteDate && !alarm.isDefault) return &alarm;
    return nullptr;
}

// Whole days before the due day of an alarm at that offset from an all-day event's start.
double daysBefore(double offset) {
    // An alarm at 9:00 on the day before has offset -54000: 0.625 days, rounded up to 1, gives
    // 86400. At 9:00 on the day itself the offset is 32400, and -0.375 rounds up to zero days.
    return std::ceil(offset / -kOneDay) * kOneDay;
}

CalendarAlarm alarmAt(double offset) {
    CalendarAlarm alarm;
    alarm.relativeOffset = offset;
    return alarm;
}

bool hasReminder(const KTTask* task) {
    return task && task->isCsiRemindMeDateEnabled();
}
} // namespace

std::shared_ptr<HVAppSettings> HVCalendarSyncManager::appSettings() const {
    auto* source = dynamic_cast<HVCalendarSyncManagerDataSource*>(dataSource());
    return source ? source->calendarSyncManagerGetAccessToAppSettings() : nullptr;
}

double HVCalendarSyncManager::csiRemindMeDateForTask(const KTTask* task) const {
    if (!task) return 0;
    if (!task->isAllDay()) return task->csiRemindMeDate();
    const auto settings = appSettings();
    // With a remindMeDate of 86400 and a reminder time of 32400 (9:00) the lead is 54000, which
    // puts the alarm at 9:00 on the day before. Without settings the lead counts from midnight.
    return task->remindMeDate() - (settings ? settings->allDayTaskRemindTime() : 0);
}

bool HVCalendarSyncManager::isCsiRemindMeDateEqualTo(const KTTask* task, const KTTask* other) const {
    return isCsiRemindMeDateEqualToTimeInterval(task, csiRemindMeDateForTask(other));
}

bool HVCalendarSyncManager::isCsiRemindMeDateEqualToTimeInterval(const KTTask* task, double lead) const {
    return std::fabs(csiRemindMeDateForTask(task) - lead) < 2;
}

CalendarEvent
HVCalendarSyncManager::ekEventWithCalendarSyncableItemForCalendar(const KTTask& item,
                                                                  const CalendarInfo& calendar) {
    CalendarEvent event = ZKCalendarSyncManager::ekEventWithCalendarSyncableItemForCalendar(item, calendar);
    // The sign flips between the two sides: a lead of 900 becomes the offset -900.
    if (item.isCsiRemindMeDateEnabled()) event.alarms.push_back(alarmAt(-csiRemindMeDateForTask(&item)));
    event.allDay = item.isAllDay();
    return event;
}

void HVCalendarSyncManager::syncLocalCalendarSyncableItem(KTTask& item, KTTask* base, CalendarEvent& event,
                                                          bool& hasChanges) {
    // Raises the flag but does not clear it, so a change the caller has already noted is kept.
    if (syncRemindDateWithEventTaskBaseTask(event, item, base)) hasChanges = true;
    ZKCalendarSyncManager::syncLocalCalendarSyncableItem(item, base, event, hasChanges);
}

bool HVCalendarSyncManager::syncRemindDateWithEventTaskBaseTask(CalendarEvent& event, KTTask& task,
                                                                KTTask* base) {
    bool changed = false;
    const bool baseAllDay = base && base->isAllDay();
    // The task still agrees with the base, so the calendar made the change. A missing base counts
    // as not all-day.
    if (task.isAllDay() == baseAllDay && event.allDay != task.isAllDay()) task.setIsAllDay(event.allDay);
    if (baseAllDay == event.allDay && event.allDay != task.isAllDay()) {
        // Only the task changed its flag.
        event.allDay = task.isAllDay();
        event.startDate = task.csiDueDate();
        event.endDate = task.csiDueDate() + kEventLength;
        changed = true;
    }

    CalendarAlarm* alarm = relativeAlarm(event);
    if (!alarm && hasReminder(base) && hasReminder(&task)) {
        // Removed in the calendar.
        task.disableCsiRemindMeDate();
        return changed;
    }
    if (hasReminder(base) && !hasReminder(&task)) {
        // Removed in the application.
        if (alarm) {
            event.alarms.clear();
            changed = true;
        }
        return changed;
    }
    if (alarm && !hasReminder(base) && !hasReminder(&task)) {
        // Added in the calendar.
        if (!event.allDay) {
            task.setCsiRemindMeDate(-alarm->relativeOffset);
            return changed;
        }
        task.setCsiRemindMeDate(daysBefore(alarm->relativeOffset));
        // The base gets the same lead, so that the comparison with it below does not take this for
        // a change made in the application.
        if (base) base->setCsiRemindMeDate(daysBefore(alarm->relativeOffset));
    }
    if (!hasReminder(base) && hasReminder(&task)) {
        // Added in the application.
        event.alarms = {alarmAt(-csiRemindMeDateForTask(&task))};
        return true;
    }
    if (!alarm) return changed;
    // Tested before the alarm is compared, so the task wins when both sides moved the reminder.
    if (!isCsiRemindMeDateEqualTo(&task, base)) {
        // The task changed its reminder.
        alarm->relativeOffset = -csiRemindMeDateForTask(&task);
        return true;
    }
    if (!isCsiRemindMeDateEqualToTimeInterval(&task, -alarm->relativeOffset)) {
        // The calendar moved the alarm.
        if (!event.allDay) {
            task.setCsiRemindMeDate(-alarm->relativeOffset);
            return changed;
        }
        task.setCsiRemindMeDate(daysBefore(alarm->relativeOffset));
        // The lead was rounded to whole days, so the alarm goes back to the settings' time of day,
        // which changes the event.
        alarm->relativeOffset = -csiRemindMeDateForTask(&task);
        return true;
    }
    return changed;
}
