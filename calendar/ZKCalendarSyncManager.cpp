/*
 * Mirrors tasks into one calendar of the calendar store: it checks access, finds or creates the
 * target calendar and starts the merge with it. A request passes a debounce and, where needed, the
 * access check; then the calendar list is reloaded and the selection resolved to a calendar. Store
 * reads and writes run on a serial queue, and their results return to the main thread, where the
 * manager's state changes. The last synced selection, calendar and tasks are saved, so that a
 * later sync can tell what changed and which calendar to clear. Requests made during a sync wait
 * for its end.
 */
#include "calendar/ZKCalendarSyncManager.h"

#include "calendar/ZKCalendarSyncManagerDataSource.h"
#include "calendar/ZKCalendarSyncManagerDelegate.h"
#include "calendar/ZKSystemCalendarSynchronizer.h"
#include "model/PlistFile.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ButtonAlert.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Workspace.h"
#include "platform/foundation/ZKLog.h"
#include "tasks/KTTask.h"
#include "util/SelectedCalendarIdentifiers.h"
#include "util/ZKHelpers.h"
#include "util/ZKNotFound.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

namespace {
constexpr double kCheckInterval = 30;
constexpr double kDebounceDelay = 0.1;
// Its presence matters as well as its value: while the key is missing, requestForCalendarAccess
// asks the store for access; once it exists, it shows the alert that leads to the settings.
constexpr const char* kAccessKey = "ZKCalendarWasAccessGrandedAtLastStart";
// These three names refer to data saved by earlier runs; under a changed name that data would read
// as absent, and the next sync would start without its base.
constexpr const char* kLastSelectionKey = "lastSyncedSelectedCalendarIdentifiersString";
constexpr const char* kLastCalendarFile = "lastSyncedCalendar";
constexpr const char* kLastTasksFile = "lastSyncedTasksArray";
} // namespace

ZKCalendarSyncManager::ZKCalendarSyncManager(std::unique_ptr<CalendarStore> store, UserDefaults& defaults,
                                             std::string folder, Scheduler& scheduler)
    : store_(std::move(store)), defaults_(defaults), folder_(std::move(folder)), scheduler_(scheduler),
      fileWork_(SerialQueue::create("calendar files")) {
    // The periodic check goes through tryToInit, so it does nothing until the delegate and the
    // data source are set and the saved access flag is true.
    checkLoop_ = scheduler_.repeat(kCheckInterval, alive_, [this] { tryToInit(); });
}

ZKCalendarSyncManager::~ZKCalendarSyncManager() {
    checkLoop_.cancel();
    // Reads still waiting are of no use now; a write under way or waiting is finished.
    quitting_->store(true);
    // The quitting flag has to be set before this, because waiting reads look at it when their
    // turn comes. The queue is ended here explicitly, while the members its jobs use still exist.
    fileWork_.reset();
}

std::string ZKCalendarSyncManager::defaultCalendarName() {
    return "Trellune Pro Tasks";
}

// ---- Collaborators ------------------------------------------------------------------------------

void ZKCalendarSyncManager::setDelegate(ZKCalendarSyncManagerDelegate* delegate) {
    delegate_ = delegate;
    tryToInit();
}

void ZKCalendarSyncManager::setDataSource(ZKCalendarSyncManagerDataSource* dataSource) {
    dataSource_ = dataSource;
    tryToInit();
}

void ZKCalendarSyncManager::tryToInit() {
    // The delegate and the data source may be set in either order; the later call gets through.
    // The saved flag is false after a refusal and after a check with synchronization off, so from
    // then on this path stays quiet until another one obtains access.
    if (delegate_ && dataSource_ && wasAccessGrandedAtLastStart()) checkAccessAndSync();
}

void ZKCalendarSyncManager::postToMain(std::function<void()> task) {
    // The token is held weakly and tested on the main thread right before the task runs. Tasks can
    // therefore capture the manager itself: once it is gone they are dropped.
    scheduler_.post([alive = std::weak_ptr<int>(alive_), task = std::move(task)] {
        if (!alive.expired()) task();
    });
}

// ---- File work ----------------------------------------------------------------------------------

void ZKCalendarSyncManager::onStore(bool reads, std::function<std::function<void()>(CalendarStore&)> work) {
    // The queue ends before the manager's members do, so the store and scheduler outlive the work.
    fileWork_->async([this, reads, store = store_.get(), quitting = quitting_, work = std::move(work)] {
        // A skipped read loses its follow-up too, so work that must still happen at quit has to be
        // queued with reads set to false.
        if (reads && quitting->load()) return;
        // The job returns the part meant for the main thread; an empty function means there is
        // none.
        if (auto then = work(*store)) postToMain(std::move(then));
    });
}

void ZKCalendarSyncManager::withStore(const std::function<void(CalendarStore&)>& work) {
    // Waits behind the jobs already queued and returns when the work has run, which is why callers
    // can let it fill their local variables by reference.
    fileWork_->sync([&work, store = store_.get()] { work(*store); });
}

bool ZKCalendarSyncManager::waitForFileWork(double seconds) {
    // The marker job runs after everything queued before it. The promise is shared with that job
    // because, after a timeout, this call returns while the job has yet to set it. Follow-ups
    // posted to the main thread are not waited for.
    auto done = std::make_shared<std::promise<void>>();
    fileWork_->async([done] { done->set_value(); });
    return done->get_future().wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

// ---- Calendar list ------------------------------------------------------------------------------

std::size_t ZKCalendarSyncManager::calendarsCount() const {
    return isAccessGranded_ ? allCalendarsArray_.size() : 0;
}

std::string ZKCalendarSyncManager::calendarTitleAtIndex(std::size_t index) const {
    if (!isAccessGranded_) return Bundle::main().localizedString("No access");
    if (index >= allCalendarsArray_.size()) return Bundle::main().localizedString("Unknown calendar");
    return allCalendarsArray_[index].title;
}

std::size_t ZKCalendarSyncManager::selectedCalendarIndex() const {
    if (!isAccessGranded_ || !currentCalendar_) return ZKNotFound;
    for (std::size_t i = 0; i < allCalendarsArray_.size(); ++i)
        if (allCalendarsArray_[i].identifier == currentCalendar_->identifier) return i;
    return ZKNotFound;
}

void ZKCalendarSyncManager::selectCalendarAtIndex(std::size_t index) {
    if (!isAccessGranded_ || index >= allCalendarsArray_.size()) return;
    const CalendarInfo calendar = allCalendarsArray_[index];
    // Choosing the current calendar again stops here, so its events are not deleted and written
    // anew.
    if (currentCalendar_ && currentCalendar_->identifier == calendar.identifier) return;
    if (!calendar.allowsContentModifications) {
        if (delegate_) delegate_->calendarSyncManagerCalendarsListDidUpdate(*this);
        showAlert(Bundle::main().localizedString(kReadOnlyCalendarMessage));
        return;
    }
    // Has to come before adoptTarget: it finds the old calendar through the last synced selection,
    // which adoptTarget overwrites.
    deleteEventsOfLastSyncedSelection();
    adoptTarget(calendar, {calendar.identifier});
}

bool ZKCalendarSyncManager::isCalendarSyncEnabled() {
    return isSynchronizationEnabled() && isAccessGranded_;
}

void ZKCalendarSyncManager::setIsCalendarSyncEnabled(bool enabled) {
    // Compares with the setting and the access together. If the setting is on but access is
    // missing, enabling still goes on: the setting is left as it is and access is requested again.
    if (enabled == isCalendarSyncEnabled()) return;
    // The events go first, while the calendar list needed to find their calendar is still loaded;
    // the check further down empties it.
    if (!enabled) deleteEventsOfLastSyncedSelection();
    if (enabled != isSynchronizationEnabled()) setIsSynchronizationEnabled(enabled);
    if (!enabled) {
        checkAccessAndSync();
        return;
    }
    checkAccessAndSyncCompletionBlock([this](bool granted) {
        if (granted) return;
        postToMain([this] {
            if (delegate_) delegate_->calendarSyncManagerAccessibilityDidChangeTo(*this, false);
            requestForAccess();
            // Comes last, so that the setting ends up on even if the delegate turned it off when
            // told of the refusal.
            setIsSynchronizationEnabled(true);
        });
    });
}

void ZKCalendarSyncManager::setAllCalendarsArray(std::vector<CalendarInfo> calendars) {
    allCalendarsArray_ = std::move(calendars);
    // The list is replaced at once, but the delegate hears of it in a later main-thread task.
    // After two quick replacements it is told twice and finds the newer list both times.
    postToMain([this] {
        if (delegate_) delegate_->calendarSyncManagerCalendarsListDidUpdate(*this);
    });
}

void ZKCalendarSyncManager::reloadCalendars(std::function<void()> then) {
    onStore(true, [this, then = std::move(then)](CalendarStore& store) -> std::function<void()> {
        store.refreshSourcesIfNecessary();
        // The calendars travel to the main thread by value, and the follow-up runs once the new
        // list is in place. syncNow relies on this order, since the selection is looked up in that
        // list.
        return [this, calendars = store.calendars(), then] {
            setAllCalendarsArray(calendars);
            if (then) then();
        };
    });
}

// ---- Settings -----------------------------------------------------------------------------------

bool ZKCalendarSyncManager::isSynchronizationEnabled() {
    return dataSource_ && dataSource_->calendarSyncManagerIsSynchronizationEnabled(*this);
}

void ZKCalendarSyncManager::setIsSynchronizationEnabled(bool enabled) {
    if (enabled != isSynchronizationEnabled() && delegate_)
        delegate_->calendarSyncManagerSetIsSynchronizationEnabled(*this, enabled);
}

std::optional<std::string> ZKCalendarSyncManager::selectedCalendarIdentifiersString() {
    if (!dataSource_) return std::nullopt;
    return dataSource_->calendarSyncManagerSelectedCalendarIdentifiersString(*this);
}

void ZKCalendarSyncManager::setSelectedCalendarIdentifiersString(const std::string& selection) {
    // Settings are read from the data source but written through the delegate. An unchanged
    // selection is not passed on, so repeated syncs with the same target do not rewrite it.
    // Without a data source there is no current value, and even the empty text counts as a change.
    if (selectedCalendarIdentifiersString() != selection && delegate_)
        delegate_->calendarSyncManagerSetSelectedCalendarIdentifiersString(*this, selection);
}

std::vector<std::string> ZKCalendarSyncManager::idsArrayFromSelectedCalendarIdentifiers() {
    return ::idsArrayFromSelectedCalendarIdentifiers(selectedCalendarIdentifiersString().value_or(""));
}

std::string ZKCalendarSyncManager::titleFromSelectedCalendarIdentifiers() {
    return ::titleFromSelectedCalendarIdentifiers(selectedCalendarIdentifiersString().value_or(""));
}

void ZKCalendarSyncManager::setSelectedCalendarIdentifiersWithIDSArrayTitle(
    const std::vector<std::string>& ids, const std::string& title) {
    setSelectedCalendarIdentifiersString(calendarIdentifiersStringWithIDSArray(ids, title));
}

// ---- Stored state -------------------------------------------------------------------------------

bool ZKCalendarSyncManager::wasAccessGrandedAtLastStart() const {
    return defaults_.boolForKey(kAccessKey);
}

std::string ZKCalendarSyncManager::lastSyncedSelectedCalendarIdentifiersString() const {
    return defaults_.stringForKey(kLastSelectionKey).value_or("");
}

void ZKCalendarSyncManager::setLastSyncedSelectedCalendarIdentifiersString(const std::string& selection) {
    defaults_.setObjectForKey(Value(selection), kLastSelectionKey);
    defaults_.synchronize();
}

std::shared_ptr<ZKSystemCalendarSynchronizer> ZKCalendarSyncManager::lastSyncedCalendar() const {
    // The mirror's own file names these classes, which the data tree's list does not hold.
    ZKSystemCalendarSynchronizer::treeItemClass();
    HVCalendar::treeItemClass();
    return ZKTreeItemPlistFile::itemWithFileName<ZKSystemCalendarSynchronizer>(kLastCalendarFile, folder_);
}

void ZKCalendarSyncManager::setLastSyncedCalendar(const ZKSystemCalendarSynchronizer& snapshot) {
    ZKTreeItemPlistFile::saveToFile(snapshot, kLastCalendarFile, folder_);
}

std::vector<std::shared_ptr<KTTask>> ZKCalendarSyncManager::lastSyncedTasksArray() const {
    return tasksFromValue(readStoredBase(folder_));
}

void ZKCalendarSyncManager::setLastSyncedTasksArray(const std::vector<std::shared_ptr<KTTask>>& tasks) {
    writeStoredBase(folder_, valueOfTasks(tasks));
}

Value ZKCalendarSyncManager::readStoredBase(const std::string& folder) {
    const std::string path = PlistFile::plistFullPathWithPath(folder, kLastTasksFile);
    PropertyList::ReadResult read = PropertyList::readFile(path);
    // Each entry becomes a task, and so does each child it lists: they count with the values.
    using ZKTreeItemDictionary::itemBytes, ZKTreeItemDictionary::listedItemCount;
    // The cost is checked before a single task is built. A file over the budget is handled like an
    // unreadable one: it is logged and yields an empty value, which later reads as no base tasks.
    if (read.value && !read.spare.spend(itemBytes(read.value->array().size() + listedItemCount(*read.value))))
        read = {{}, PropertyList::beyondBudget()};
    if (read.error) ZKLog::log("WARNING::Unable to read %s: %s", path.c_str(), read.error->message.c_str());
    return read.value ? std::move(*read.value) : Value();
}

void ZKCalendarSyncManager::writeStoredBase(const std::string& folder, const Value& tasks) {
    PlistFile::saveToPLISTFile(tasks, kLastTasksFile, folder);
}

ZKCalendarSyncManager::Tasks ZKCalendarSyncManager::tasksFromValue(const Value& stored) {
    Tasks tasks;
    if (!stored.isArray()) return tasks;
    // An entry that does not make a task is left out, so the result can be shorter than the stored
    // array.
    for (const Value& dictionary : stored.array())
        if (auto task = ZKTreeItemDictionary::itemOfClassWithDictionary<KTTask>(dictionary))
            tasks.push_back(task);
    return tasks;
}

Value ZKCalendarSyncManager::valueOfTasks(const Tasks& tasks) {
    Value::Array dictionaries;
    for (const auto& task : tasks)
        dictionaries.push_back(Value(ZKTreeItemDictionary::toDictionary(*task)));
    return Value(std::move(dictionaries));
}

// ---- Access -------------------------------------------------------------------------------------

void ZKCalendarSyncManager::setIsAccessGranded(bool granted) {
    const bool changed = granted != isAccessGranded_;
    isAccessGranded_ = granted;
    // Saved even when nothing changed, so the key exists after the first finished check, whatever
    // its answer. The delegate, in contrast, hears of real changes alone.
    defaults_.setBoolForKey(granted, kAccessKey);
    defaults_.synchronize();
    if (changed)
        postToMain([this, granted] {
            if (delegate_) delegate_->calendarSyncManagerAccessibilityDidChangeTo(*this, granted);
        });
}

void ZKCalendarSyncManager::accessGranted() {
    reloadCalendars();
    sync();
}

void ZKCalendarSyncManager::accessProhibited() {
    setAllCalendarsArray({});
}

void ZKCalendarSyncManager::requestStoreAccess(std::function<void(bool granted)> then) {
    // The reply may come on the store's thread, even while the manager goes: it touches nothing of
    // the manager there, and the model only on the main thread.
    auto reply = [&scheduler = scheduler_, alive = std::weak_ptr<int>(alive_), this,
                  then = std::move(then)](bool granted) {
        scheduler.post([alive, this, then, granted] {
            if (alive.expired()) return;
            // The flag goes first, because the sync that accessGranted starts gives up without it.
            // The caller's block runs last and finds the new state.
            setIsAccessGranded(granted);
            granted ? accessGranted() : accessProhibited();
            then(granted);
        });
    };
    withStore([&reply](CalendarStore& store) { store.requestAccess(reply); });
}

void ZKCalendarSyncManager::requestForCalendarAccess() {
    if (isAccessGranded_) return;
    if (!defaults_.objectForKey(kAccessKey).isNone())
        requestForAccess();
    else
        requestStoreAccess([](bool) {});
}

void ZKCalendarSyncManager::requestForAccess() {
    const Bundle& bundle = Bundle::main();
    ButtonAlert alert;
    alert.message = bundle.localizedString("Please allow \"%@\" to access Calendar.");
    if (auto at = alert.message.find("%@"); at != std::string::npos) alert.message.replace(at, 2, appName());
    alert.style = AlertPort::Style::Informational;
    alert.cancelButtonTitle = bundle.localizedString("Cancel");
    alert.otherButtonTitles = {bundle.localizedString("Open Settings")};
    // The address is copied into the handler, so answering the alert after the manager is gone
    // touches nothing of it.
    alert.show([url = store_->accessSettingsUrl()](int) { openUrl(url); }, [] {});
}

// Runs the action once for a burst of calls, 0.1 s after the last one. Each call raises the
// counter and each timer lowers it; the timer that reaches zero acts. Calls at 0, 0.05 and 0.08 s
// bring the counter to 3; the timers at 0.1 and 0.15 s leave 2 and 1, and the one at 0.18 s
// reaches 0 and runs the action.
void ZKCalendarSyncManager::debounce(std::int64_t& counter, void (ZKCalendarSyncManager::*action)()) {
    if (isSyncing()) {
        // One request is remembered, the latest; endSyncing starts it. It is not counted, since no
        // timer would lower the counter again.
        deferredStart_ = action;
        return;
    }
    ++counter;
    scheduler_.postDelayed(kDebounceDelay, [this, alive = std::weak_ptr<int>(alive_), &counter, action] {
        // Must precede any use of the counter, which is a member of the manager and is captured by
        // reference.
        if (alive.expired()) return;
        counter = counter < 2 ? 0 : counter - 1;
        if (counter < 1) (this->*action)();
    });
}

void ZKCalendarSyncManager::checkAccessAndSync() {
    debounce(checkAccessAndSyncNowCallsCount_, &ZKCalendarSyncManager::checkAccessAndSyncNow);
}

void ZKCalendarSyncManager::sync() {
    debounce(syncNowCallsCount_, &ZKCalendarSyncManager::syncNow);
}

void ZKCalendarSyncManager::checkAccessAndSyncNow() {
    checkAccessAndSyncCompletionBlock([](bool) {});
}

void ZKCalendarSyncManager::checkAccessAndSyncCompletionBlock(std::function<void(bool granted)> completion) {
    if (!isSynchronizationEnabled()) {
        // With synchronization off, access counts as refused whatever the system would say, and
        // the store is not asked. The completion then runs before this call returns, while
        // otherwise it comes in a later main-thread task.
        setIsAccessGranded(false);
        if (!allCalendarsArray_.empty()) setAllCalendarsArray({});
        completion(false);
        if (delegate_) delegate_->calendarSyncManagerSyncFinished(*this);
        return;
    }
    requestStoreAccess([this, completion = std::move(completion)](bool granted) {
        completion(granted);
        // Reported here because no sync follows a refusal; after a grant, endSyncing reports the
        // end.
        if (!granted && delegate_) delegate_->calendarSyncManagerSyncFinished(*this);
    });
}

// ---- Target calendar ----------------------------------------------------------------------------

void ZKCalendarSyncManager::deleteEventsOfLastSyncedSelection() {
    // Goes by the selection saved at the last sync, as the current setting may already name
    // another calendar. The ids are looked up in the loaded list, so nothing is found while that
    // list is empty.
    deleteAllSyncableEventsFromTheCalendar(calendarByCalendarIDSArray(
        ::idsArrayFromSelectedCalendarIdentifiers(lastSyncedSelectedCalendarIdentifiersString())));
}

// Makes the calendar the target and records it before merging. The saved snapshot holds the title
// as it is now, which the next sync needs to recognise a rename. The setting and the last synced
// selection get the same text, so a later cleanup finds this calendar even after the setting has
// changed.
void ZKCalendarSyncManager::adoptTarget(const CalendarInfo& calendar, const std::vector<std::string>& ids) {
    currentCalendar_ = calendar;
    setLastSyncedCalendar(*ZKSystemCalendarSynchronizer::calendarWithEKCalendar(calendar));
    const std::string selection = calendarIdentifiersStringWithIDSArray(ids, calendar.title);
    setSelectedCalendarIdentifiersString(selection);
    setLastSyncedSelectedCalendarIdentifiersString(selection);
    syncTasksWithCalendar(calendar);
}

void ZKCalendarSyncManager::syncNow() {
    if (!isAccessGranded_ || isSyncing()) return;
    // Begins before the reload, so requests that arrive while the queue is reading are deferred
    // instead of starting a second sync.
    beginSyncing();
    reloadCalendars([this] {
        syncWithSelection();
        endSyncing();
    });
}

void ZKCalendarSyncManager::syncWithSelection() {
    const std::string selection = selectedCalendarIdentifiersString().value_or("");
    std::vector<std::string> ids = ::idsArrayFromSelectedCalendarIdentifiers(selection);
    const std::string title = ::titleFromSelectedCalendarIdentifiers(selection);
    if (selection.empty()) {
        // If there is no default calendar either, nothing is adopted and the selection stays
        // empty, so a later sync tries again.
        if (auto calendar = defaultEventCalendar()) {
            // Clears the old base: it was not agreed with this calendar, so the merge has to start
            // from nothing agreed.
            setLastSyncedTasksArray({});
            adoptTarget(*calendar, {calendar->identifier});
        }
    } else if (auto calendar = calendarByCalendarIDSArray(ids)) {
        auto snapshot = lastSyncedCalendar();
        // If the selection says "Work" while both the calendar and the snapshot say "Tasks", the
        // calendar is renamed to "Work". If the snapshot says "Work" and the calendar "Tasks", the
        // rename happened here: the calendar keeps its title, and adoptTarget writes it into the
        // selection. The snapshot has to be read before adoptTarget replaces it.
        if (title != calendar->title && snapshot && snapshot->title() == calendar->title) {
            // The calendar kept its title here, so it was renamed on another device.
            calendar->title = title;
            withStore([&calendar](CalendarStore& store) { store.saveCalendar(*calendar, true); });
        }
        adoptTarget(*calendar, ids);
    } else {
        deleteEventsOfLastSyncedSelection();
        if (auto found = calendarWithTitle(title)) {
            // The ids unknown here stay in the selection and the new one is appended, so a place
            // where an earlier id is valid still finds its calendar.
            ids.push_back(found->identifier);
            adoptTarget(*found, ids);
        }
    }
}

// ---- Calendar lookups ---------------------------------------------------------------------------

std::optional<CalendarInfo>
ZKCalendarSyncManager::calendarByCalendarIDSArray(const std::vector<std::string>& ids) const {
    // The order of the ids decides, not that of the calendars: ids B, A with calendars A, B give
    // B.
    for (const auto& id : ids)
        for (const auto& calendar : allCalendarsArray_)
            if (calendar.identifier == id) return calendar;
    return std::nullopt;
}

std::optional<CalendarInfo> ZKCalendarSyncManager::calendarWithTitle(const std::string& title) {
    // The title may come from another device: it is compared as plain text, never as a pattern.
    std::vector<CalendarInfo> calendars;
    // Asks the store instead of the loaded list, so a calendar added since the last reload is
    // found rather than created a second time.
    withStore([&calendars](CalendarStore& store) { calendars = store.calendars(); });
    for (const auto& calendar : calendars)
        if (calendar.title == title) return calendar;
    CalendarInfo calendar;
    calendar.title = title;
    std::vector<CalendarSourceType> unsupported;
    const bool placed = findSourceForCalUnsupportedSourceTypes(calendar, unsupported);
    // Read again after the attempt, so that the list includes a calendar just created.
    withStore([&calendars](CalendarStore& store) { calendars = store.calendars(); });
    setAllCalendarsArray(calendars);
    if (placed) return calendar;
    // A calendar the store does not hold cannot be a target: it would be stored with no id.
    showAlert(Bundle::main().localizedString("Unable to create default calendar. Try to relaunch the app."));
    return std::nullopt;
}

bool ZKCalendarSyncManager::findSourceForCalUnsupportedSourceTypes(
    CalendarInfo& calendar, std::vector<CalendarSourceType>& unsupported) {
    std::vector<CalendarSource> sources;
    withStore([&sources](CalendarStore& store) { sources = store.sources(); });
    // The types are tried in this order, each with its first source, until a save succeeds. If the
    // store has one source, of type Local, the first two types are passed over and the calendar is
    // saved there.
    for (CalendarSourceType type : {CalendarSourceType::Subscribed, CalendarSourceType::CalDAV,
                                    CalendarSourceType::Local, CalendarSourceType::Birthdays}) {
        if (std::find(unsupported.begin(), unsupported.end(), type) != unsupported.end()) continue;
        // Noted before the attempt, so the caller's list ends up holding each type that was tried,
        // including those without a source.
        unsupported.push_back(type);
        auto source =
            std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.type == type; });
        if (source == sources.end()) continue;
        calendar.sourceIdentifier = source->identifier;
        bool saved = false;
        withStore([&calendar, &saved](CalendarStore& store) {
            saved = !store.saveCalendar(calendar, true);
            // A calendar the store could not keep leaves nothing staged; the next source makes its own.
            if (!saved) store.reset();
        });
        if (saved) return true;
        // The next attempt has to start as a new calendar, without an id left by the failed save.
        calendar.identifier.clear();
    }
    return false;
}

// ---- Nesting ------------------------------------------------------------------------------------

void ZKCalendarSyncManager::beginSyncing() {
    // Syncs can nest: the count goes up with each begin, and the outermost pair alone logs and
    // reports.
    if (isSyncingReferenceCount_++ == 0) ZKLog::log("CLNDR::Begin syncing with Calendar");
}

void ZKCalendarSyncManager::endSyncing() {
    const bool outermost = isSyncingReferenceCount_ < 2;
    // An end without a begin leaves the count at zero instead of going negative. The count has to
    // drop before the deferred request is started below, or debounce would defer it again.
    isSyncingReferenceCount_ = outermost ? 0 : isSyncingReferenceCount_ - 1;
    if (!outermost) return;
    ZKLog::log("CLNDR::End syncing with Calendar");
    if (delegate_) delegate_->calendarSyncManagerSyncFinished(*this);
    // The request is taken out before it is started, so it runs once. It goes through the debounce
    // again and therefore merges with requests the delegate made when told of the end.
    if (auto start = std::exchange(deferredStart_, nullptr))
        start == &ZKCalendarSyncManager::syncNow ? sync() : checkAccessAndSync();
}
