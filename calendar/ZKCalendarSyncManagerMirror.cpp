// The two-way synchronisation of tasks and events.
#include "calendar/ZKCalendarSyncManager.h"
#include "calendar/ZKCalendarSyncManagerDataSource.h"
#include "calendar/ZKCalendarSyncManagerDelegate.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"
#include "tasks/KTTask.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <set>

namespace {
constexpr double kEventLength = 3600;
// Runs of one synchronisation while another program keeps changing the calendar under it.
constexpr int kStaleAttempts = 3;

using Tasks = std::vector<std::shared_ptr<KTTask>>;

bool containsID(const Tasks& tasks, const std::string& id) {
    return std::any_of(tasks.begin(), tasks.end(), [&](const auto& task) { return task->csiID() == id; });
}

void removeID(Tasks& tasks, const std::string& id) {
    std::erase_if(tasks, [&](const auto& task) { return task->csiID() == id; });
}

void logWithTitle(const char* format, const KTTask& task) {
    ZKLog::log(format, task.csiTitle().c_str());
}

// The first listed event of the task's ids; none when no id names one.
const CalendarEvent* firstEventOf(const KTTask& task, const std::map<std::string, CalendarEvent>& index) {
    for (const auto& id : task.csiIdsInCalendarsArray())
        if (auto it = index.find(id); it != index.end()) return &it->second;
    return nullptr;
}
} // namespace

double ZKCalendarSyncManager::synchronizationStartDate() {
    return Calendar::current()->date({.year = 2010, .month = 1, .day = 1});
}

double ZKCalendarSyncManager::synchronizationEndDate() {
    return Calendar::current()->adding(CalendarUnit::Year, 20, ZKDate::date());
}

std::optional<std::vector<CalendarEvent>>
ZKCalendarSyncManager::eventsListFromCalendar(const std::optional<CalendarInfo>& calendar) {
    if (!calendar) return std::nullopt;
    store_->refreshSourcesIfNecessary();
    // One listing of the whole span: the store converts each event once.
    auto listed = store_->events(calendar->identifier, synchronizationStartDate(), synchronizationEndDate());
    if (!listed) return std::nullopt;
    std::vector<CalendarEvent> events;
    std::set<std::string> kept;
    for (auto& event : *listed)
        if (event.externalIdentifier.empty() || kept.insert(event.externalIdentifier).second)
            events.push_back(std::move(event));
    return events;
}

ZKCalendarSyncManager::EventIndex
ZKCalendarSyncManager::eventIndex(const std::vector<CalendarEvent>& events) {
    EventIndex index;
    for (const auto& event : events) {
        if (event.externalIdentifier.empty() || !event.startDate || !event.endDate) continue;
        auto [it, added] = index.emplace(event.externalIdentifier, event);
        if (!added && *event.startDate < *it->second.startDate) it->second = event;
    }
    return index;
}

CalendarEvent
ZKCalendarSyncManager::ekEventWithCalendarSyncableItemForCalendar(const KTTask& item,
                                                                  const CalendarInfo& calendar) {
    CalendarEvent event;
    event.calendarIdentifier = calendar.identifier;
    event.startDate = item.csiDueDate();
    event.endDate = item.csiDueDate() + kEventLength;
    event.title = item.csiTitle();
    event.notes = item.csiNote();
    return event;
}

void ZKCalendarSyncManager::syncLocalCalendarSyncableItem(KTTask& item, KTTask* base, CalendarEvent& event,
                                                          bool& hasChanges) {
    // Where both sides changed, the calendar wins. The calendar keeps a carriage return as a line
    // feed: that is no edit.
    const auto same = [](const std::string& a, const std::string& b) {
        return withLineFeeds(a) == withLineFeeds(b);
    };
    if (!same(item.csiTitle(), event.title)) {
        if (base && same(base->csiTitle(), event.title)) {
            event.title = item.csiTitle();
            hasChanges = true;
        } else {
            item.setCsiTitle(event.title);
        }
    }
    const std::string note = item.csiNote().value_or("");
    const std::string eventNote = event.notes.value_or("");
    if (!same(note, eventNote)) {
        if (same(base ? base->csiNote().value_or("") : "", eventNote)) {
            event.notes = note;
            hasChanges = true;
        } else {
            item.setCsiNote(eventNote);
        }
    }
    if (!useDefaultDueDateMergeMechanism() || !event.startDate) return;
    // Due dates keep whole minutes; an event stored with seconds by another program is no move.
    const double start = KTTask::removeSecondsFromInterval(*event.startDate);
    if (std::fabs(item.csiDueDate() - start) <= 2) return;
    const double baseDue = base ? base->csiDueDate() : 0;
    // An all-day event sits at midnight while an all-day task may not: that gap is no move.
    if ((item.isAllDay() && std::fabs(baseDue - start) <= 120) || std::fabs(baseDue - start) <= 2) {
        event.startDate = item.csiDueDate();
        event.endDate = item.csiDueDate() + kEventLength;
        hasChanges = true;
    } else {
        item.setCsiDueDate(start);
    }
}

void ZKCalendarSyncManager::calendarHandleCustomRemoveItem(KTTask&, const CalendarInfo&, Tasks&) {}

void ZKCalendarSyncManager::syncTasksWithCalendar(const std::optional<CalendarInfo>& target) {
    if (!target) return;
    const CalendarInfo& calendar = *target;
    if (!calendar.allowsContentModifications) {
        if (delegate_)
            delegate_->calendarSyncManagerSetSelectedCalendarIdentifiersString(
                *this, selectedCalendarIdentifiersString().value_or(""));
        showAlert(Bundle::main().localizedString(kReadOnlyCalendarMessage));
        return;
    }
    beginSyncing();
    for (int attempt = 1;; ++attempt) {
        const auto failure = mirrorOnce(calendar);
        if (!failure || failure->code != ESTALE || attempt == kStaleAttempts) break;
    }
    endSyncing();
}

std::optional<ZKError> ZKCalendarSyncManager::mirrorOnce(const CalendarInfo& calendar) {
    const auto events = eventsListFromCalendar(calendar);
    if (!events) {
        ZKLog::log("ERROR::Unable to get list of events from Calendar");
        return std::nullopt;
    }
    const EventIndex index = eventIndex(*events);

    const Tasks base = lastSyncedTasksArray();
    Tasks items;
    if (dataSource_) {
        const double start = synchronizationStartDate(), end = synchronizationEndDate();
        for (auto& task : dataSource_->calendarSyncManagerSyncedTasksArray(*this))
            if (task->csiDueDate() >= start && task->csiDueDate() <= end) items.push_back(task);
    }
    Tasks result = items;
    std::map<std::string, KTTask*> baseIndex;
    for (const auto& task : base)
        baseIndex.emplace(task->csiID(), task.get());

    Tasks removed, added, done;
    for (const auto& task : base)
        if (!containsID(items, task->csiID())) removed.push_back(task);
    for (const auto& task : items) {
        if (!baseIndex.count(task->csiID())) added.push_back(task);
        if (task->isCompleted()) done.push_back(task);
    }

    // Every change is staged and written at the end, in one commit. The tasks' ids change with the
    // staged events: when the changes are dropped, so are those.
    std::vector<std::function<void()>> undo;
    const auto forgetID = [&undo](KTTask& task, const std::string& id) {
        task.removeCsiIDInCalendar(id);
        undo.push_back([&task, id] { task.addCsiIDInCalendar(id); });
    };

    // The task's event; the events of its further ids are duplicates and leave the calendar.
    auto eventOf = [&](KTTask& task) -> std::optional<CalendarEvent> {
        std::optional<CalendarEvent> found;
        for (const auto& id : task.csiIdsInCalendarsArray()) {
            auto it = index.find(id);
            // An id named twice is still the task's own event.
            if (it == index.end() || (found && found->externalIdentifier == id)) continue;
            if (!found)
                found = it->second;
            else if (!store_->removeEvent(it->second, false))
                forgetID(task, id);
        }
        return found;
    };

    auto mirror = [&]() -> std::optional<ZKError> {
        for (const auto& task : removed) {
            if (auto event = eventOf(*task)) {
                if (auto error = store_->removeEvent(*event, false)) return error;
                logWithTitle("CLNDR::Deleted from Calendar event corresponding to removed task: %s", *task);
                removeID(result, task->csiID());
            } else {
                ZKLog::log("WARNING::Can't find removed event in calendar");
            }
        }
        for (const auto& task : done) {
            if (auto event = eventOf(*task)) {
                if (auto error = store_->removeEvent(*event, false)) return error;
                logWithTitle("CLNDR::Deleted from Calendar event corresponding to completed task: %s", *task);
            }
            removeID(result, task->csiID());
        }
        for (const auto& task : added) {
            if (!eventOf(*task) && !task->isCompleted()) {
                CalendarEvent event = ekEventWithCalendarSyncableItemForCalendar(*task, calendar);
                if (auto error = store_->saveEvent(event, false)) return error;
                task->addCsiIDInCalendar(event.externalIdentifier);
                undo.push_back([task, id = event.externalIdentifier] { task->removeCsiIDInCalendar(id); });
                logWithTitle("CLNDR::Added to Calendar event corresponding to added task: %s", *task);
            }
            removeID(result, task->csiID());
        }
        for (const auto& task : Tasks(result)) {
            auto event = eventOf(*task);
            if (!event) {
                // Deleted in the calendar: the task leaves the base and counts as added next time.
                calendarHandleCustomRemoveItem(*task, calendar, items);
                removeID(items, task->csiID());
                continue;
            }
            bool changed = false;
            auto baseTask = baseIndex.find(task->csiID());
            syncLocalCalendarSyncableItem(*task, baseTask == baseIndex.end() ? nullptr : baseTask->second,
                                          *event, changed);
            if (!changed) continue;
            if (auto error = store_->saveEvent(*event, false)) return error;
            logWithTitle("CLNDR::Synced changes from task to event: %s", *task);
        }
        return std::nullopt;
    };

    // A change refused because another program changed the calendar meanwhile keeps the base: the
    // next run merges against it, so neither side's edits are taken for old values.
    const auto abandon = [this, &undo](const ZKError& error, const char* format) {
        ZKLog::log(format, error.message.c_str());
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        if (error.code != ESTALE) setLastSyncedTasksArray({});
        store_->reset();
        return error;
    };
    if (auto error = mirror()) return abandon(*error, "WARNING::%s");
    for (const auto& task : done)
        removeID(items, task->csiID());
    store_->refreshSourcesIfNecessary();
    if (auto error = store_->commit()) return abandon(*error, "ERROR::%s");
    setLastSyncedTasksArray(items);
    return std::nullopt;
}

void ZKCalendarSyncManager::deleteAllSyncableEventsFromTheCalendar(
    const std::optional<CalendarInfo>& calendar) {
    if (!calendar) {
        ZKLog::log("WARNING::You are trying to delete from empty calendar");
        setLastSyncedTasksArray({});
        return;
    }
    beginSyncing();
    for (int attempt = 1;; ++attempt) {
        const auto events = eventsListFromCalendar(calendar);
        if (!events) {
            // The base stays: its events are still in the calendar.
            ZKLog::log("ERROR::Unable to get list of events from Calendar");
            endSyncing();
            return;
        }
        const EventIndex index = eventIndex(*events);
        for (const auto& task : lastSyncedTasksArray()) {
            const CalendarEvent* event = firstEventOf(*task, index);
            if (!event) {
                ZKLog::log("WARNING::Can't find event for removing");
            } else if (auto error = store_->removeEvent(*event, false)) {
                ZKLog::log("ERROR::%s", error->message.c_str());
            } else {
                logWithTitle("CLNDR::Deleted from Calendar event corresponding to task: %s", *task);
            }
        }
        const auto error = store_->commit();
        if (!error) break;
        ZKLog::log("ERROR::%s", error->message.c_str());
        store_->reset();
        if (error->code != ESTALE || attempt == kStaleAttempts) break;
    }
    setLastSyncedTasksArray({});
    endSyncing();
}
