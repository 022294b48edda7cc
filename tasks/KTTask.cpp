/*
 * Implements a task: its persisted fields, the rules that tie its flags, completion time and inbox
 * state together, and access to its recorded intervals. The setters store through storeProperty,
 * and those for completion, inbox, importance and urgency may also change other fields, so the
 * order of calls matters, above all in setType. Intervals are not kept as children: they are
 * fetched from a data source and handed to a delegate, a role the parent plays when it has one.
 * Reading a stored dictionary happens in the loading state, which keeps restored completion times
 * from being overwritten. Merging handles the joined calendar ids apart from the other fields.
 */
#include "tasks/KTTask.h"

#include "model/ZKArrayMerge.h"
#include "model/ZKTreeItemConvertationToNSDictionaryOption.h"
#include "platform/foundation/Bundle.h"
#include "settings/HVAppSettings.h"
#include "tasks/HVTaskTypesController.h"
#include "tasks/KTApplicationContext.h"
#include "tasks/KTDefaultTask.h"
#include "timer/KTPomodoro.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>

namespace {

// Joins several event ids into the one calendarID string. An id that contained this text would be
// split in two when read back.
constexpr std::string_view kCalendarIDsSeparator = "|||";

bool isEarlyStorageVersion(const std::string& optionName) {
    return optionName == "Pomodoro_StorageVersion-1.0" || optionName == "Pomodoro_StorageVersion-2.0" ||
           optionName == "Pomodoro_StorageVersion-3.0";
}
} // namespace

const ZKTreeItemClass& KTTask::treeItemClass() {
    using T = KTTask;
    // The names given here are also the keys of the stored dictionary and the names passed to
    // storeProperty, so a name changed in one place has to change in the others, and values stored
    // under the old name would no longer be found.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("KTTask", ZKTreeItemWithTitle::treeItemClass())
            .key("completionState", &T::completionState, &T::setCompletionState)
            .key("creationTime", &T::creationTime, &T::setCreationTime)
            .key("completionTime", &T::completionTime, &T::setCompletionTime)
            .key("note", &T::note, &T::setNote)
            .key("dueDate", &T::dueDate, &T::setDueDate)
            .key("isImportant", &T::isImportant, &T::setIsImportant)
            .key("isUrgent", &T::isUrgent, &T::setIsUrgent)
            .key("isSyncingWithPomodoro", &T::isSyncingWithPomodoro, &T::setIsSyncingWithPomodoro)
            .key("isSyncingWithReminders", &T::isSyncingWithReminders, &T::setIsSyncingWithReminders)
            .key("isSyncingWithCalendar", &T::isSyncingWithCalendar, &T::setIsSyncingWithCalendar)
            .key("calendarID", &T::calendarID, &T::setCalendarID)
            .key("remindMeDate", &T::remindMeDate, &T::setRemindMeDate)
            .key("moveToUrgentTimeinterval", &T::moveToUrgentTimeinterval, &T::setMoveToUrgentTimeinterval)
            .key("moveToUrgentOnCompletionTaskID", &T::moveToUrgentOnCompletionTaskID,
                 &T::setMoveToUrgentOnCompletionTaskID)
            .key("allDayTask", &T::allDayTask, &T::setAllDayTask)
            .key("isInbox", &T::isInbox, &T::setIsInbox)
            .key("expectedIntervals", &T::expectedIntervals, &T::setExpectedIntervals)
            .key("workTypeID", &T::workTypeID, &T::setWorkTypeID)
            .key("repeatType", &T::repeatType, &T::setRepeatType)
            .key("repeatInterval", &T::repeatInterval, &T::setRepeatInterval)
            .key("repeatIntervalUnits", &T::repeatIntervalUnits, &T::setRepeatIntervalUnits)
            .key("repeatDaysOfWeek", &T::repeatDaysOfWeek, &T::setRepeatDaysOfWeek)
            .key("ignoreCreationApproach", &T::ignoreCreationApproach, &T::setIgnoreCreationApproach)
            .key("creationApproach", &T::creationApproach, &T::setCreationApproach)
            .key("creationInterval", &T::creationInterval, &T::setCreationInterval)
            .key("creationIntervalUnits", &T::creationIntervalUnits, &T::setCreationIntervalUnits)
            .key("endRepeatDate", &T::endRepeatDate, &T::setEndRepeatDate)
            .key("nextRepeatTaskID", &T::nextRepeatTaskID, &T::setNextRepeatTaskID)
            .alwaysGroup()
            .define();
    return c;
}

const std::string& KTTask::defaultTaskID() {
    return *KTDefaultTask::treeItemClass().defaultId();
}

// ---- Creation and defaults ----------------------------------------------------------------------

std::shared_ptr<KTTask> KTTask::inboxTask() {
    // The inbox flag is set after create has made the task, so type() answers 4 whatever the two
    // matrix flags were.
    auto task = create<KTTask>();
    task->setIsInbox(true);
    task->updateCreationTime();
    return task;
}

void KTTask::setDefaultValues() {
    ZKTreeItemWithTitle::setDefaultValues();
    setCreationTime(0);
    setCompletionTime(0);
    setNote(std::nullopt);
    setDueDate(0);
    setIsImportant(false);
    setIsUrgent(false);
    setIsSyncingWithPomodoro(false);
    setIsSyncingWithCalendar(false);
    setCalendarID(std::nullopt);
    setRemindMeDate(0);
    // Comes after setIsUrgent, which can itself change this interval when it clears the flag.
    setMoveToUrgentTimeinterval(moveToUrgentTimeIntervalDisableTimeInterval());
    setAllDayTask(false);
    setIsInbox(false);
    setExpectedIntervals(-1);
    setRepeatType(0);
    setRepeatInterval(1);
    setRepeatIntervalUnits(2);
    setRepeatDaysOfWeek(0);
    setIgnoreCreationApproach(false);
    setCreationApproach(0);
    setCreationInterval(1);
    setCreationIntervalUnits(3);
    setEndRepeatDate(0);
    // Comes last so that the user's settings replace the fixed values above. Without settings
    // those stay: a creation interval of 1 with units 3, for example.
    setDefaultValuesFromSettings();
}

void KTTask::setDefaultValuesFromSettings() {
    // Null also on a background thread, where the shared context is not available, so tasks built
    // during a load keep the fixed defaults.
    const auto settings = appSettings();
    if (!settings) return;
    setAllDayTask(settings->allDayTaskByDefault());
    setCreationApproach(std::int32_t(settings->defaultCreationApproach()));
    setCreationInterval(settings->defaultCreationInterval());
    setCreationIntervalUnits(std::int32_t(settings->defaultCreationIntervalUnits()));
}

std::shared_ptr<HVAppSettings> KTTask::appSettings() {
    const KTApplicationContext* context = KTApplicationContext::shared();
    return context ? context->hvSettings() : nullptr;
}

std::string KTTask::defaultTitle() const {
    return Bundle::main().localizedString("New Task");
}

// ---- State, flags and type ----------------------------------------------------------------------

void KTTask::setCompletionState(std::int64_t state) {
    // Only a real change outside loading touches the completion time: setting 3 twice keeps the
    // first time, and a stored time survives being read. State 0 clears the time; states other
    // than 0 and 3 leave it alone.
    if (!isLoading() && state != completionState_) {
        if (state == 3)
            setCompletionTime(ZKDate::date());
        else if (state == 0)
            setCompletionTime(0);
    }
    storeProperty("completionState", completionState_, state);
}

bool KTTask::moveToUrgentMomentHasPassed() const {
    // The moment lies the interval before the due date. With a due date of 10000 and an interval
    // of 3600 it is 6400, and it has passed once the current time is above that. A due date of 0
    // with the same interval gives −3600, which counts as passed.
    return dueDate_ - moveToUrgentTimeinterval_ < ZKDate::date();
}

// Clears the flag without going through setIsInbox. As storeProperty is bypassed,
// storedStateWillChange has to be called by hand before the field changes.
void KTTask::leaveInboxDirectly() {
    storedStateWillChange();
    isInbox_ = false;
    if (moveToUrgentMomentHasPassed()) disableMoveToUrgentTimeInterval();
}

void KTTask::setIsInbox(bool isInbox) {
    // Read before storing, because the branch below needs to know whether the task is really
    // leaving the inbox. Clearing the flag on a task outside it must not touch the interval.
    const bool wasInbox = isInbox_;
    storeProperty("isInbox", isInbox_, isInbox);
    if (isInbox) {
        // An inbox task is neither urgent nor important. The two fields are written directly, so
        // the change of stored state is announced here first.
        storedStateWillChange();
        isUrgent_ = false;
        isImportant_ = false;
    } else if (wasInbox && moveToUrgentMomentHasPassed()) {
        disableMoveToUrgentTimeInterval();
    }
}

void KTTask::setIsImportant(bool isImportant) {
    const bool wasInbox = isInbox_;
    storeProperty("isImportant", isImportant_, isImportant);
    // Only a true value takes a task out of the inbox; clearing the flag leaves it there.
    if (isImportant && wasInbox) leaveInboxDirectly();
}

void KTTask::setIsUrgent(bool isUrgent) {
    const bool wasInbox = isInbox_;
    // While loading, when setting the flag, or when the task is not observable, the value is
    // stored without touching the interval, except that a task becoming urgent leaves the inbox.
    if (isLoading() || isUrgent || !isObservable()) {
        storeProperty("isUrgent", isUrgent_, isUrgent);
        if (isUrgent && wasInbox) leaveInboxDirectly();
        return;
    }
    // The user has taken an urgent task back after its moment passed. The interval is switched off
    // so that the passed moment does not stay in force for a task that is no longer urgent. The
    // test needs the old flag and so comes before the store.
    if (isUrgent_ && moveToUrgentMomentHasPassed()) disableMoveToUrgentTimeInterval();
    storeProperty("isUrgent", isUrgent_, false);
}

std::int64_t KTTask::type() const {
    if (isInbox_) return 4;
    return HVTaskTypesController::taskTypeForIsImportantIsUrgent(isImportant_, isUrgent_);
}

void KTTask::setType(std::int64_t type) {
    // The inbox flag is set last. For type 4 the first two calls clear both flags and the third
    // moves the task in. For type 3 they do not take a task out of the inbox, so the third call is
    // what does it. For types 0 to 2 a true flag has already taken it out.
    setIsImportant(type == 0 || type == 1);
    setIsUrgent(type == 0 || type == 2);
    setIsInbox(type == 4);
}

bool KTTask::isDefaultTask() const {
    // By id alone: a stored second copy renewed to a fresh id is an ordinary task, so "Other" is
    // listed once and the copy can be completed or deleted.
    return ID() == defaultTaskID();
}

// ---- Plain persisted fields ---------------------------------------------------------------------

void KTTask::setCreationTime(double time) {
    // Infinite and NaN times are stored as 0, the same value as an unset time; the completion time
    // and the end of repetition follow the same rule.
    storeProperty("creationTime", creationTime_, std::isfinite(time) ? time : 0.0);
}
void KTTask::setCompletionTime(double time) {
    storeProperty("completionTime", completionTime_, std::isfinite(time) ? time : 0.0);
}
void KTTask::setNote(std::optional<std::string> note) {
    storeProperty("note", note_, std::move(note));
}
void KTTask::setIsSyncingWithPomodoro(bool value) {
    storeProperty("isSyncingWithPomodoro", isSyncingWithPomodoro_, value);
}
void KTTask::setIsSyncingWithCalendar(bool value) {
    storeProperty("isSyncingWithCalendar", isSyncingWithCalendar_, value);
}
void KTTask::setCalendarID(std::optional<std::string> ids) {
    storeProperty("calendarID", calendarID_, std::move(ids));
}
void KTTask::setMoveToUrgentOnCompletionTaskID(std::optional<std::string> id) {
    storeProperty("moveToUrgentOnCompletionTaskID", moveToUrgentOnCompletionTaskID_, std::move(id));
}
void KTTask::setExpectedIntervals(std::int64_t count) {
    storeProperty("expectedIntervals", expectedIntervals_, count);
}
void KTTask::setWorkTypeID(std::optional<std::string> id) {
    // An absent id is stored as empty text, so this field does not tell the two apart, unlike the
    // other optional ids.
    storeProperty("workTypeID", workTypeID_, id.value_or(std::string()));
}
void KTTask::setRepeatType(std::int32_t type) {
    storeProperty("repeatType", repeatType_, type);
}
void KTTask::setRepeatInterval(std::uint64_t count) {
    storeProperty("repeatInterval", repeatInterval_, count);
}
void KTTask::setRepeatIntervalUnits(std::int32_t units) {
    storeProperty("repeatIntervalUnits", repeatIntervalUnits_, units);
}
void KTTask::setRepeatDaysOfWeek(std::int64_t mask) {
    storeProperty("repeatDaysOfWeek", repeatDaysOfWeek_, mask);
}
void KTTask::setIgnoreCreationApproach(bool value) {
    storeProperty("ignoreCreationApproach", ignoreCreationApproach_, value);
}
void KTTask::setCreationApproach(std::int32_t approach) {
    storeProperty("creationApproach", creationApproach_, approach);
}
void KTTask::setCreationInterval(std::uint64_t count) {
    storeProperty("creationInterval", creationInterval_, count);
}
void KTTask::setCreationIntervalUnits(std::int32_t units) {
    storeProperty("creationIntervalUnits", creationIntervalUnits_, units);
}
void KTTask::setEndRepeatDate(double date) {
    storeProperty("endRepeatDate", endRepeatDate_, std::isfinite(date) ? date : 0.0);
}
void KTTask::setNextRepeatTaskID(std::optional<std::string> id) {
    storeProperty("nextRepeatTaskID", nextRepeatTaskID_, std::move(id));
}

// ---- Recorded intervals -------------------------------------------------------------------------

std::vector<std::shared_ptr<KTPomodoro>> KTTask::pomodorosArray() const {
    // The records belong to the source, not to the task. Without a source the result is empty, so
    // callers need no separate test.
    KTTaskDataSource* source = dataSource();
    return source ? source->taskPomodorosArray(*this) : std::vector<std::shared_ptr<KTPomodoro>>{};
}

std::shared_ptr<KTPomodoro> KTTask::pomodoroAtIndex(std::size_t index) const {
    // Fetches the whole list on each call, so a loop over many indexes does better to call
    // pomodorosArray once.
    const auto records = pomodorosArray();
    return index < records.size() ? records[index] : nullptr;
}

std::size_t KTTask::pomodoroIndex(const KTPomodoro& pomodoro) const {
    // Records are matched by id, not by pointer. An empty id is refused first, since it would
    // match any other record whose id is empty.
    if (pomodoro.ID().empty()) return ZKNotFound;
    const auto records = pomodorosArray();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const auto& record) { return record->ID() == pomodoro.ID(); });
    return found == records.end() ? ZKNotFound : std::size_t(found - records.begin());
}

void KTTask::addPomodoro(const std::shared_ptr<KTPomodoro>& pomodoro) {
    // The link to this task is set before the delegate sees the record. Without a delegate the
    // record keeps the link but is added nowhere. The pointer must not be null.
    pomodoro->setParentTaskID(ID());
    if (KTTaskDelegate* target = delegate()) target->taskAddPomodoro(*this, pomodoro);
}

void KTTask::addPomodorosCount(long long count) {
    if (KTTaskDelegate* target = delegate()) target->taskAddPomodorosCountForTaskWithID(*this, count, ID());
}

KTTaskDataSource* KTTask::dataSource() const {
    // A parent takes precedence over the stored source, even when it is not a source itself: the
    // result is then null, and dataSource_ is not tried.
    if (parent()) return dynamic_cast<KTTaskDataSource*>(parent());
    return dataSource_;
}

KTTaskDelegate* KTTask::delegate() const {
    // Unlike the data source, this has no fallback, so a task without a parent has no delegate and
    // its new records go nowhere.
    return dynamic_cast<KTTaskDelegate*>(parent());
}

// ---- Calendar ids -------------------------------------------------------------------------------

std::vector<std::string> KTTask::idsInCalendarsArray() const {
    std::vector<std::string> ids;
    if (!calendarID_ || calendarID_->empty()) return ids;
    const std::string_view all = *calendarID_;
    // For "a|||b" the first search finds the separator at 1 and takes "a"; the next starts at 4,
    // finds none and takes the rest, "b". Empty pieces are kept, so "a|||" gives "a" and an empty
    // id.
    for (std::size_t from = 0;;) {
        const std::size_t at = all.find(kCalendarIDsSeparator, from);
        ids.emplace_back(all.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return ids;
        from = at + kCalendarIDsSeparator.size();
    }
}

void KTTask::setIdsInCalendarsArray(const std::vector<std::string>& ids) {
    std::string joined;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) joined += kCalendarIDsSeparator;
        joined += ids[i];
    }
    // An empty list is stored as empty text, not as none; idsInCalendarsArray and mergeWithTo
    // treat both as having no ids.
    setCalendarID(std::move(joined));
}

void KTTask::addIDInCalendar(const std::string& id) {
    auto ids = idsInCalendarsArray();
    // No check for duplicates is made, so an id added twice is stored twice.
    ids.push_back(id);
    setIdsInCalendarsArray(ids);
}

void KTTask::removeIDInCalendar(const std::string& id) {
    auto ids = idsInCalendarsArray();
    // Removes every copy of the id; when it is absent, the same list is written back.
    std::erase(ids, id);
    setIdsInCalendarsArray(ids);
}

bool KTTask::isCsiRemindMeDateEqualTo(double offset) const {
    // Differences below 2 count as equal: against 100, a value of 101.5 matches and 102 does not.
    return std::fabs(offset - remindMeDate_) < 2;
}

// ---- Stored form and merge ----------------------------------------------------------------------

void KTTask::configureWithDictionary(const Value& dictionary,
                                     const ZKTreeItemConvertationToNSDictionaryOption& options) {
    // In this state setCompletionState does not put the current time over a stored one, and
    // setIsUrgent does not switch off the interval.
    beginLoading();
    if (isEarlyStorageVersion(options.optionName())) {
        // Resetting turns pomodoro syncing off, so it is turned on again afterwards. Both steps
        // come before the base class reads the dictionary, so that stored values can replace them.
        setDefaultValues();
        setIsSyncingWithPomodoro(true);
    } else if (!dictionary.isDictionary() || dictionary["isSyncingWithPomodoro"].isNone()) {
        setIsSyncingWithPomodoro(true);
    }
    ZKTreeItemWithTitle::configureWithDictionary(dictionary, options);
    // Interval records stored as children are dropped, since a task gets its records from its data
    // source. They are collected first, because deleting during the walk would change the list
    // being walked.
    ZKTreeItemArray records;
    for (const auto& child : fastEnumerator())
        if (dynamic_cast<const KTPomodoro*>(child.get())) records.push_back(child);
    if (!records.empty()) deleteChildsArray(records);
    endLoading();
}

bool KTTask::mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) {
    auto* versionTask = dynamic_cast<KTTask*>(version);
    auto* localTask = dynamic_cast<KTTask*>(local);
    auto noIds = [](const KTTask& task) { return !task.calendarID() || task.calendarID()->empty(); };
    // Without any ids the base merge is enough; going on would write empty text over an absent
    // calendarID.
    if (!versionTask || !localTask || (noIds(*this) && noIds(*versionTask) && noIds(*localTask)))
        return ZKTreeItemWithTitle::mergeWithTo(version, local, option);

    // Event ids found on either device stay: whatever the caller's option, the local order leads.
    const std::vector<std::string> ids =
        mergeCurrentArray(localTask->idsInCalendarsArray(), versionTask->idsInCalendarsArray(),
                          idsInCalendarsArray(), ZKTreeItemMergeOption::KeepLocal);
    // The ids are worked out before this call, because calendarID is a persisted key that the base
    // merge may change in the local task. They are written after it, so that the joined list is
    // what remains.
    const bool merged = ZKTreeItemWithTitle::mergeWithTo(version, local, option);
    localTask->setIdsInCalendarsArray(ids);
    // This is the base class's answer alone; a change in the calendar ids does not affect it.
    return merged;
}
