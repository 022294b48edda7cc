#pragma once

#include "platform/foundation/CalendarStore.h"
#include "platform/foundation/Scheduler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTTask;
class SerialQueue;
class UserDefaults;
class Value;
class ZKCalendarSyncManagerDataSource;
class ZKCalendarSyncManagerDelegate;
class ZKSystemCalendarSynchronizer;

// The calendar mirror: copies the tasks that have a due date into one calendar of the user's
// calendar store as events, and brings changes made to those events back into the tasks, merging
// both sides three ways against the state of the last synchronisation.
//
// Nothing in the application creates one; it starts working once a delegate and a data source are
// set (both non-owning; clear them before they go). From creation on, a check every 30 s (and one
// whenever a collaborator is set) looks for access when the last known answer was yes, lists the
// calendars and synchronises. Starts are debounced by 0.1 s; one asked for while a synchronisation
// runs follows it. The store is used only on the manager's file-work queue: a synchronisation reads
// the calendar there, merges it with the tasks on the main thread, and writes the changes there, so
// the main thread never waits for the files. Synchronisations and removals of the mirrored events
// run one after another. Deferred work ends with the manager; a write under way is finished first.
//
// Stored state (calendar-mirror-format.md): the user-defaults keys
// "ZKCalendarWasAccessGrandedAtLastStart" and "lastSyncedSelectedCalendarIdentifiersString", and
// the files "lastSyncedCalendar.plist" and "lastSyncedTasksArray.plist" in the given folder.
class ZKCalendarSyncManager {
  public:
    // `defaults` and `scheduler` must outlive the manager; the files live in `folder`.
    ZKCalendarSyncManager(std::unique_ptr<CalendarStore> store, UserDefaults& defaults, std::string folder,
                          Scheduler& scheduler = Scheduler::main());
    virtual ~ZKCalendarSyncManager();
    ZKCalendarSyncManager(const ZKCalendarSyncManager&) = delete;
    ZKCalendarSyncManager& operator=(const ZKCalendarSyncManager&) = delete;

    // The title of the calendar made when none is chosen.
    static std::string defaultCalendarName();
    static constexpr const char* kReadOnlyCalendarMessage =
        "This calendar doesn't allow content modifications.";

    // ---- Collaborators (each set runs tryToInit) ------------------------------------------------
    ZKCalendarSyncManagerDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKCalendarSyncManagerDelegate* delegate);
    ZKCalendarSyncManagerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(ZKCalendarSyncManagerDataSource* dataSource);

    // ---- The calendar list offered to the user ---------------------------------------------------
    bool isAccessGranded() const { return isAccessGranded_; }
    // Zero without access.
    std::size_t calendarsCount() const;
    // "No access" without access, "Unknown calendar" for ZKNotFound or an index past the end.
    std::string calendarTitleAtIndex(std::size_t index) const;
    // ZKNotFound without access or when the target is not listed.
    std::size_t selectedCalendarIndex() const;
    // Makes the listed calendar the target: its events are made from the tasks and the last
    // target's are removed. A read-only calendar is refused with an alert. Only with access.
    void selectCalendarAtIndex(std::size_t index);
    bool isCalendarSyncEnabled();
    // Switching off removes the mirrored events; switching on asks for access first.
    void setIsCalendarSyncEnabled(bool enabled);
    const std::vector<CalendarInfo>& allCalendarsArray() const { return allCalendarsArray_; }
    const std::optional<CalendarInfo>& currentCalendar() const { return currentCalendar_; }

    // ---- Settings, through the data source and the delegate --------------------------------------
    bool isSynchronizationEnabled();
    void setIsSynchronizationEnabled(bool enabled);
    std::optional<std::string> selectedCalendarIdentifiersString();
    void setSelectedCalendarIdentifiersString(const std::string& selection);
    std::vector<std::string> idsArrayFromSelectedCalendarIdentifiers();
    std::string titleFromSelectedCalendarIdentifiers();
    void setSelectedCalendarIdentifiersWithIDSArrayTitle(const std::vector<std::string>& ids,
                                                         const std::string& title);

    // ---- Stored state ----------------------------------------------------------------------------
    bool wasAccessGrandedAtLastStart() const;
    std::string lastSyncedSelectedCalendarIdentifiersString() const;
    void setLastSyncedSelectedCalendarIdentifiersString(const std::string& selection);
    // None when never saved or unreadable.
    std::shared_ptr<ZKSystemCalendarSynchronizer> lastSyncedCalendar() const;
    void setLastSyncedCalendar(const ZKSystemCalendarSynchronizer& snapshot);
    // Copies of the mirrored tasks as they were after the last complete synchronisation.
    std::vector<std::shared_ptr<KTTask>> lastSyncedTasksArray() const;
    void setLastSyncedTasksArray(const std::vector<std::shared_ptr<KTTask>>& tasks);

    // ---- Access and starts -----------------------------------------------------------------------
    // Asks the store for access the first time; later asks the user to grant it in the settings.
    void requestForCalendarAccess();
    // The alert that leads to the place where access is granted.
    void requestForAccess();
    // Debounced: a burst of calls runs one checkAccessAndSyncNow / syncNow 0.1 s after the last.
    // Nothing while a synchronisation runs.
    void checkAccessAndSync();
    void sync();
    void checkAccessAndSyncNow();
    // Asks for access when the mirror is on (the completion learns the answer); a granted access
    // lists the calendars and synchronises.
    void checkAccessAndSyncCompletionBlock(std::function<void(bool granted)> completion);
    // Chooses the target calendar (made when none is chosen or found) and synchronises with it.
    void syncNow();

    // ---- Calendar lookups ------------------------------------------------------------------------
    // The listed calendar of the first id that names one; none when no id does.
    std::optional<CalendarInfo> calendarByCalendarIDSArray(const std::vector<std::string>& ids) const;
    // The first of the store's calendars titled exactly `title` (plain text, whole), else a new
    // calendar of that title; none when it could not be placed in any source.
    std::optional<CalendarInfo> calendarWithTitle(const std::string& title);
    std::optional<CalendarInfo> defaultEventCalendar() { return calendarWithTitle(defaultCalendarName()); }
    // Saves the calendar in the first source of the preferred types (subscribed, CalDAV, local,
    // birthdays) that takes it, skipping and growing `unsupported`. False when none does.
    bool findSourceForCalUnsupportedSourceTypes(CalendarInfo& calendar,
                                                std::vector<CalendarSourceType>& unsupported);

    // ---- Synchronisation (ZKCalendarSyncManagerMirror.cpp) ---------------------------------------
    void beginSyncing();
    void endSyncing();
    bool isSyncing() const { return isSyncingReferenceCount_ != 0; }
    // One two-way synchronisation of the data source's tasks with the calendar's events, written in
    // one commit; run again (up to three times) while the store refuses because the calendar
    // changed meanwhile. A run that fails writes nothing and keeps the last synchronisation's tasks
    // as the base, so the next run merges against them. It ends later: the files are read and
    // written on the file-work queue. A synchronisation asked for while another waits for its turn
    // replaces that one.
    void syncTasksWithCalendar(const std::optional<CalendarInfo>& calendar);
    // The calendar's events in [start, end], one per external identifier; none without a calendar
    // or when the store cannot list it.
    static std::optional<std::vector<CalendarEvent>>
    eventsListFromCalendar(CalendarStore& store, const std::optional<CalendarInfo>& calendar, double start,
                           double end);
    // Removes the events of the tasks of the last synchronisation, in one commit (tried again while
    // the calendar changes under it), and forgets them. Ends later, as a synchronisation does.
    void deleteAllSyncableEventsFromTheCalendar(const std::optional<CalendarInfo>& calendar);
    // Waits up to `seconds` for the file work handed over so far; false when some still runs.
    bool waitForFileWork(double seconds);
    // Local midnight of 1 January 2010, and 20 years after now.
    static double synchronizationStartDate();
    static double synchronizationEndDate();

  protected:
    // Whether due dates are merged between tasks and events.
    virtual bool useDefaultDueDateMergeMechanism() const { return true; }
    // A new unsaved event for the task in the calendar: one hour from the due date.
    virtual CalendarEvent ekEventWithCalendarSyncableItemForCalendar(const KTTask& item,
                                                                     const CalendarInfo& calendar);
    // Merges title, note and due date of the task and its event against the base (none: nothing
    // agreed yet); sets `hasChanges` when the event changed.
    virtual void syncLocalCalendarSyncableItem(KTTask& item, KTTask* base, CalendarEvent& event,
                                               bool& hasChanges);
    // Called for a task whose event was deleted in the calendar, before it leaves the result list.
    virtual void calendarHandleCustomRemoveItem(KTTask& item, const CalendarInfo& calendar,
                                                std::vector<std::shared_ptr<KTTask>>& resultItems);
    // For a task whose event left the calendar: its due date goes off when due dates are merged.
    // Nothing calls it.
    virtual void calendarSyncableItemWasremovedFromSystemCalendar(KTTask& item);

  private:
    using EventIndex = std::map<std::string, CalendarEvent>;
    using Tasks = std::vector<std::shared_ptr<KTTask>>;
    // What a run takes from the file-work queue: the calendar's events by external identifier (none
    // when they could not be listed) and the last synchronisation's tasks as stored.
    struct Reading {
        std::shared_ptr<const EventIndex> index;
        Tasks base;
    };
    // What a run hands to the file-work queue: the events to save or remove, in order, committed at
    // once, and the tasks to store as the last synchronisation's when the commit succeeds.
    struct Change {
        bool remove = false;
        CalendarEvent event;
    };
    struct Writing {
        std::vector<Change> changes;
        // A change the store refuses is logged and left out rather than dropping the others.
        bool skipRefused = false;
        std::shared_ptr<Value> base;
        // Freed on the queue, not on the main thread.
        std::shared_ptr<const EventIndex> index;
    };

    void tryToInit();
    // Runs `action` 0.1 s after the last of a burst of calls counted in `counter`.
    void debounce(std::int64_t& counter, void (ZKCalendarSyncManager::*action)());
    // Runs `task` on the main thread later, unless the manager is gone by then.
    void postToMain(std::function<void()> task);
    // Asks the store; on the main thread, stores the answer, lists or drops the calendars, then `then`.
    void requestStoreAccess(std::function<void(bool granted)> then);
    void setIsAccessGranded(bool granted);
    void accessGranted();
    void accessProhibited();
    void setAllCalendarsArray(std::vector<CalendarInfo> calendars);
    // Lists the calendars on the file-work queue; on the main thread takes the list, then `then`.
    void reloadCalendars(std::function<void()> then = {});
    // Takes the calendar as target, stores the selection and synchronises with it.
    void adoptTarget(const CalendarInfo& calendar, const std::vector<std::string>& ids);
    // The part of syncNow once the calendars are listed.
    void syncWithSelection();
    void deleteEventsOfLastSyncedSelection();
    static EventIndex eventIndex(const std::vector<CalendarEvent>& events);
    // Runs `work` with the store on the file-work queue, then what it returns on the main thread
    // (unless the manager is gone). Work that only reads is dropped once the manager goes.
    void onStore(bool reads, std::function<std::function<void()>(CalendarStore&)> work);
    // Runs `work` with the store on the file-work queue and waits for it: for small steps only.
    void withStore(const std::function<void(CalendarStore&)>& work);
    // Reads the calendar's events and the stored base on the queue, then `then` on the main thread;
    // a calendar the store cannot list ends the operation there.
    void readCalendar(const CalendarInfo& calendar, std::function<void(Reading&)> then);
    // Stages and commits the changes on the queue and stores the base; then `then` on the main
    // thread with the store's error, if any (what was staged is dropped then).
    void writeCalendar(Writing writing, std::function<void(std::optional<ZKError>)> then);
    // Synchronisations and removals run one at a time; each calls operationEnded once done.
    void runInTurn(bool synchronisation, std::function<void()> start);
    void startNextOperation();
    void operationEnded();
    // Stages the changes and commits them; the first error (a refused change unless skipped).
    static std::optional<ZKError> stageAndCommit(CalendarStore& store, const Writing& writing);
    // One run of syncTasksWithCalendar or of deleteAllSyncableEventsFromTheCalendar.
    void mirrorRun(const CalendarInfo& calendar, int attempt);
    void deleteRun(const CalendarInfo& calendar, int attempt);
    // The merge of one run: stages into `writing` what the calendar needs, changes the tasks, and
    // records in `undo` how to take back the ids given to tasks.
    void mergeTasks(const CalendarInfo& calendar, Reading& reading, Writing& writing,
                    std::vector<std::function<void()>>& undo);
    // The stored base, read and written without the model: safe on the file-work queue.
    static Value readStoredBase(const std::string& folder);
    static void writeStoredBase(const std::string& folder, const Value& tasks);
    static Tasks tasksFromValue(const Value& stored);
    static Value valueOfTasks(const Tasks& tasks);

    std::unique_ptr<CalendarStore> store_;
    UserDefaults& defaults_;
    std::string folder_;
    Scheduler& scheduler_;
    std::shared_ptr<std::atomic<bool>> quitting_ = std::make_shared<std::atomic<bool>>(false);
    // Destroyed first: it finishes its work while the store is still there.
    std::shared_ptr<SerialQueue> fileWork_;
    struct Operation {
        bool synchronisation = false;
        std::function<void()> start;
    };
    std::deque<Operation> operations_;
    bool operationRunning_ = false;
    // The start asked for while a synchronisation ran.
    void (ZKCalendarSyncManager::*deferredStart_)() = nullptr;
    // Deferred work holds it weakly and does nothing once it is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CancelHandle checkLoop_;

    ZKCalendarSyncManagerDelegate* delegate_ = nullptr;
    ZKCalendarSyncManagerDataSource* dataSource_ = nullptr;
    std::int64_t isSyncingReferenceCount_ = 0;
    bool isAccessGranded_ = false;
    std::vector<CalendarInfo> allCalendarsArray_;
    std::optional<CalendarInfo> currentCalendar_;
    std::int64_t checkAccessAndSyncNowCallsCount_ = 0;
    std::int64_t syncNowCallsCount_ = 0;
};
