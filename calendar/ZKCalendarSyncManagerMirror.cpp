// The two-way synchronisation of tasks and events.
#include "calendar/ZKCalendarSyncManager.h"
#include "calendar/ZKCalendarSyncManagerDataSource.h"
#include "calendar/ZKCalendarSyncManagerDelegate.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Value.h"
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
ZKCalendarSyncManager::eventsListFromCalendar(CalendarStore& store, const std::optional<CalendarInfo>& calendar,
                                              double start, double end) {
    if (!calendar) return std::nullopt;
    store.refreshSourcesIfNecessary();
    // One listing of the whole span: the store converts each event once.
    auto listed = store.events(calendar->identifier, start, end);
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

void ZKCalendarSyncManager::calendarSyncableItemWasremovedFromSystemCalendar(KTTask& item) {
    if (useDefaultDueDateMergeMechanism()) item.disableCsiDueDate();
}


// ---- Turns and file work ------------------------------------------------------------------------

void ZKCalendarSyncManager::runInTurn(bool synchronisation, std::function<void()> start) {
    beginSyncing();
    if (synchronisation && !operations_.empty() && operations_.back().synchronisation) {
        // Nothing of the waiting synchronisation ran yet: the newer one takes its place.
        operations_.back().start = std::move(start);
        endSyncing();
        return;
    }
    operations_.push_back({synchronisation, std::move(start)});
    if (!operationRunning_) startNextOperation();
}

void ZKCalendarSyncManager::startNextOperation() {
    if (operations_.empty()) return;
    operationRunning_ = true;
    const auto start = std::move(operations_.front().start);
    operations_.pop_front();
    start();
}

void ZKCalendarSyncManager::operationEnded() {
    operationRunning_ = false;
    startNextOperation();
    endSyncing();
}

void ZKCalendarSyncManager::readCalendar(const CalendarInfo& calendar, std::function<void(Reading&)> then) {
    const double start = synchronizationStartDate(), end = synchronizationEndDate();
    onStore(true, [this, calendar, start, end, folder = folder_, then = std::move(then)](CalendarStore& store) {
        auto reading = std::make_shared<Reading>();
        if (auto events = eventsListFromCalendar(store, calendar, start, end))
            reading->index = std::make_shared<const EventIndex>(eventIndex(*events));
        auto base = std::make_shared<Value>(readStoredBase(folder));
        return std::function<void()>([this, reading, base, then] {
            if (!reading->index) {
                // Nothing changes; the base stays, as the calendar still holds its events.
                ZKLog::log("ERROR::Unable to get list of events from Calendar");
                operationEnded();
                return;
            }
            reading->base = tasksFromValue(*base);
            then(*reading);
        });
    });
}

std::optional<ZKError> ZKCalendarSyncManager::stageAndCommit(CalendarStore& store, const Writing& writing) {
    for (const auto& change : writing.changes) {
        CalendarEvent event = change.event;
        const auto error = change.remove ? store.removeEvent(event, false) : store.saveEvent(event, false);
        if (!error) continue;
        ZKLog::log(writing.skipRefused ? "ERROR::%s" : "WARNING::%s", error->message.c_str());
        if (writing.skipRefused) continue;
        store.reset();
        return error;
    }
    store.refreshSourcesIfNecessary();
    if (auto error = store.commit()) {
        ZKLog::log("ERROR::%s", error->message.c_str());
        store.reset();
        return error;
    }
    return std::nullopt;
}

void ZKCalendarSyncManager::writeCalendar(Writing writing, std::function<void(std::optional<ZKError>)> then) {
    onStore(false, [folder = folder_, writing = std::move(writing),
                    then = std::move(then)](CalendarStore& store) mutable {
        const auto failure = stageAndCommit(store, writing);
        if (!failure) writeStoredBase(folder, *writing.base);
        writing = {};
        return std::function<void()>([then, failure] { then(failure); });
    });
}

// ---- Synchronisation ----------------------------------------------------------------------------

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
    runInTurn(true, [this, calendar] { mirrorRun(calendar, 1); });
}

void ZKCalendarSyncManager::mirrorRun(const CalendarInfo& calendar, int attempt) {
    readCalendar(calendar, [this, calendar, attempt](Reading& reading) {
        Writing writing;
        auto undo = std::make_shared<std::vector<std::function<void()>>>();
        mergeTasks(calendar, reading, writing, *undo);
        writeCalendar(std::move(writing), [this, calendar, attempt, undo](std::optional<ZKError> error) {
            if (error) {
                for (auto step = undo->rbegin(); step != undo->rend(); ++step)
                    (*step)();
                // Nothing was written, so the base stays the last agreed state: the next run merges
                // against it and neither side's edits are taken for old values. A calendar that
                // another program changed meanwhile is read again at once.
                if (error->code == ESTALE && attempt < kStaleAttempts) {
                    mirrorRun(calendar, attempt + 1);
                    return;
                }
            }
            operationEnded();
        });
    });
}

void ZKCalendarSyncManager::mergeTasks(const CalendarInfo& calendar, Reading& reading, Writing& writing,
                                       std::vector<std::function<void()>>& undo) {
    const EventIndex& index = *reading.index;
    const Tasks& base = reading.base;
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

    // Every change is staged here and written in one commit on the file-work queue. The tasks' ids
    // change with the staged events: when the changes are dropped, so are those.
    // Several tasks may name one event (a damaged base, ids from another device): it leaves the
    // calendar once, and no task finds it after that, as a second removal would fail the run.
    std::set<std::string> leaving;
    const auto stage = [&writing, &leaving](bool remove, const CalendarEvent& event) {
        if (remove) leaving.insert(event.externalIdentifier);
        writing.changes.push_back({remove, event});
    };
    const auto forgetID = [&undo](const std::shared_ptr<KTTask>& task, const std::string& id) {
        task->removeCsiIDInCalendar(id);
        undo.push_back([task, id] { task->addCsiIDInCalendar(id); });
    };

    // The task's event; the events of its further ids are duplicates and leave the calendar.
    auto eventOf = [&](const std::shared_ptr<KTTask>& task) -> std::optional<CalendarEvent> {
        std::optional<CalendarEvent> found;
        for (const auto& id : task->csiIdsInCalendarsArray()) {
            auto it = index.find(id);
            // An id named twice is still the task's own event.
            if (it == index.end() || leaving.contains(id) || (found && found->externalIdentifier == id))
                continue;
            if (found) {
                stage(true, it->second);
                forgetID(task, id);
            } else {
                found = it->second;
            }
        }
        return found;
    };

    for (const auto& task : removed) {
        if (auto event = eventOf(task)) {
            stage(true, *event);
            logWithTitle("CLNDR::Deleted from Calendar event corresponding to removed task: %s", *task);
            removeID(result, task->csiID());
        } else {
            ZKLog::log("WARNING::Can't find removed event in calendar");
        }
    }
    for (const auto& task : done) {
        if (auto event = eventOf(task)) {
            stage(true, *event);
            logWithTitle("CLNDR::Deleted from Calendar event corresponding to completed task: %s", *task);
        }
        removeID(result, task->csiID());
    }
    for (const auto& task : added) {
        if (!eventOf(task) && !task->isCompleted()) {
            CalendarEvent event = ekEventWithCalendarSyncableItemForCalendar(*task, calendar);
            event.externalIdentifier = generateUuid();
            stage(false, event);
            task->addCsiIDInCalendar(event.externalIdentifier);
            undo.push_back([task, id = event.externalIdentifier] { task->removeCsiIDInCalendar(id); });
            logWithTitle("CLNDR::Added to Calendar event corresponding to added task: %s", *task);
        }
        removeID(result, task->csiID());
    }
    for (const auto& task : Tasks(result)) {
        auto event = eventOf(task);
        if (!event) {
            // Deleted in the calendar: the task leaves the base and counts as added next time.
            calendarHandleCustomRemoveItem(*task, calendar, items);
            removeID(items, task->csiID());
            continue;
        }
        bool changed = false;
        auto baseTask = baseIndex.find(task->csiID());
        syncLocalCalendarSyncableItem(*task, baseTask == baseIndex.end() ? nullptr : baseTask->second, *event,
                                      changed);
        if (!changed) continue;
        stage(false, *event);
        logWithTitle("CLNDR::Synced changes from task to event: %s", *task);
    }
    for (const auto& task : done)
        removeID(items, task->csiID());
    // The base is the tasks as merged now: an edit made while the changes are written is newer than
    // both sides, and the next run carries it to the calendar.
    writing.base = std::make_shared<Value>(valueOfTasks(items));
    writing.index = std::move(reading.index);
}

// ---- Removal of the mirrored events -------------------------------------------------------------

void ZKCalendarSyncManager::deleteAllSyncableEventsFromTheCalendar(
    const std::optional<CalendarInfo>& calendar) {
    if (!calendar) {
        ZKLog::log("WARNING::You are trying to delete from empty calendar");
        // In turn: a write already queued must not store its base over the forgotten one.
        runInTurn(false, [this] {
            setLastSyncedTasksArray({});
            operationEnded();
        });
        return;
    }
    runInTurn(false, [this, calendar = *calendar] { deleteRun(calendar, 1); });
}

void ZKCalendarSyncManager::deleteRun(const CalendarInfo& calendar, int attempt) {
    readCalendar(calendar, [this, calendar, attempt](Reading& reading) {
        Writing writing;
        writing.skipRefused = true;
        for (const auto& task : reading.base) {
            if (const CalendarEvent* event = firstEventOf(*task, *reading.index)) {
                writing.changes.push_back({true, *event});
                logWithTitle("CLNDR::Deleted from Calendar event corresponding to task: %s", *task);
            } else {
                ZKLog::log("WARNING::Can't find event for removing");
            }
        }
        writing.base = std::make_shared<Value>(valueOfTasks({}));
        writing.index = std::move(reading.index);
        writeCalendar(std::move(writing), [this, calendar, attempt](std::optional<ZKError> error) {
            if (error && error->code == ESTALE && attempt < kStaleAttempts) {
                deleteRun(calendar, attempt + 1);
                return;
            }
            if (error) setLastSyncedTasksArray({});
            operationEnded();
        });
    });
}
