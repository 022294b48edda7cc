#pragma once

#include "model/ZKFiltrationSupportProtocol.h"
#include "model/ZKTimeInterval.h"
#include "platform/foundation/Calendar.h"
#include "tasks/HVTagsContainerProtocol.h"
#include "tasks/KTTaskDataSource.h"
#include "tasks/ZKTreeItemWithTitle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVAppSettings;
class HVFilterObject;
class HVFilterObjectProtocol;
class HVLinkForTag;
class KTPomodoro;

// One step of a repeat rule or of a lead time: a count of a calendar unit.
struct KTCalendarStep {
    CalendarUnit unit;
    int count;
};

// One task of the user's list: a titled tree item, a child of the task container. Its children
// are its tag links (it is always a group); its recorded intervals belong to the interval
// container and are asked for through the data source.
//
// Persisted keys (after "isExpanded", "isGroup", "title"), in stored order: "completionState",
// "creationTime", "completionTime", "note", "dueDate", "isImportant", "isUrgent",
// "isSyncingWithPomodoro", "isSyncingWithReminders", "isSyncingWithCalendar", "calendarID",
// "remindMeDate", "moveToUrgentTimeinterval", "moveToUrgentOnCompletionTaskID", "allDayTask",
// "isInbox", "expectedIntervals", "workTypeID", "repeatType", "repeatInterval",
// "repeatIntervalUnits", "repeatDaysOfWeek", "ignoreCreationApproach", "creationApproach",
// "creationInterval", "creationIntervalUnits", "endRepeatDate", "nextRepeatTaskID".
//
// Times are seconds since 1970; 0 means unset for dates, -1 means off for the reminder and
// move-to-urgent offsets. Dates that are not finite numbers (from a damaged file) read as 0.
// Calendar work uses the user's calendar (Calendar::current()); "now" is ZKDate.
//
// Repeat rules (repeatType): 0 none; 2 on the weekdays of repeatDaysOfWeek (bit 0 Sunday ..
// bit 6 Saturday; 0 = the due date's weekday) every repeatInterval weeks; 5 repeatInterval units
// after completion; any other value every repeatInterval units from the due date. A rule read from
// storage is outside input: one with no usable step (count 0 or beyond what the calendar adds, a
// unit outside 0-5, a weekday mask without any of the seven days) has no next occurrence, and
// every search is bounded.
class KTTask : public ZKTreeItemWithTitle,
               public HVMutableVisibleTagsContainerProtocol,
               public ZKFiltrationSupportProtocol {
  public:
    explicit KTTask(Creation c) : ZKTreeItemWithTitle(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // Off value of the move-to-urgent offset (and of the reminder offset).
    static constexpr double moveToUrgentTimeIntervalDisableTimeInterval() { return -1.0; }
    // The id of the built-in default task.
    static const std::string& defaultTaskID();

    // ---- Creation and defaults ------------------------------------------------------------------
    // A new task in the inbox, its creation time stamped.
    static std::shared_ptr<KTTask> inboxTask();
    // The table's defaults (note and calendar ids none; state, work type, next-occurrence and
    // trigger ids kept), then the settings' defaults.
    void setDefaultValues() override;
    // All-day flag and creation approach from the settings, when there are settings.
    void setDefaultValuesFromSettings();
    // The application's second settings object, or null.
    static std::shared_ptr<HVAppSettings> appSettings();
    // The localized "New Task".
    std::string defaultTitle() const override;
    virtual std::string localizedTitle() const { return title(); }

    // ---- State, flags and type ------------------------------------------------------------------
    std::int64_t completionState() const { return completionState_; }
    // Becoming done (3) stamps completionTime with now, going back to 0 clears it; neither while
    // loading nor when the state does not change. Other values are stored as they are.
    void setCompletionState(std::int64_t state);
    bool isCompleted() const { return completionState_ == 3; }
    bool isInbox() const { return isInbox_; }
    // In: leaves important and urgent. Out of the inbox: a move-to-urgent moment already passed
    // switches the rule off.
    void setIsInbox(bool isInbox);
    bool isImportant() const { return isImportant_; }
    // Important takes the task out of the inbox (a passed move-to-urgent moment switches the rule off).
    void setIsImportant(bool isImportant);
    bool isUrgent() const { return isUrgent_; }
    // Urgent takes the task out of the inbox; un-urgent on an observed task outside loading
    // switches off a rule whose moment has passed. Only the flag set raises its change event.
    void setIsUrgent(bool isUrgent);
    // 4 in the inbox, else the task type of the two flags (HVTaskTypesController).
    std::int64_t type() const;
    // Important for 0 and 1, urgent for 0 and 2, inbox for 4.
    void setType(std::int64_t type);
    bool isDefaultTask() const;

    // ---- Plain persisted fields -----------------------------------------------------------------
    double creationTime() const { return creationTime_; }
    double completionTime() const { return completionTime_; }
    const std::optional<std::string>& note() const { return note_; }
    void setNote(std::optional<std::string> note);
    bool isSyncingWithPomodoro() const { return isSyncingWithPomodoro_; }
    void setIsSyncingWithPomodoro(bool value);
    // Always true (and so always stored as true); what is set is dropped.
    bool isSyncingWithReminders() const { return true; }
    void setIsSyncingWithReminders(bool) {}
    bool isSyncingWithCalendar() const { return isSyncingWithCalendar_; }
    void setIsSyncingWithCalendar(bool value);
    // Ids of the task's calendar events joined by "|||".
    const std::optional<std::string>& calendarID() const { return calendarID_; }
    void setCalendarID(std::optional<std::string> ids);
    const std::optional<std::string>& moveToUrgentOnCompletionTaskID() const {
        return moveToUrgentOnCompletionTaskID_;
    }
    void setMoveToUrgentOnCompletionTaskID(std::optional<std::string> id);
    std::int64_t expectedIntervals() const { return expectedIntervals_; }
    void setExpectedIntervals(std::int64_t count);
    // Never none: none is stored as "".
    const std::string& workTypeID() const { return workTypeID_; }
    void setWorkTypeID(std::optional<std::string> id);
    std::int32_t repeatType() const { return repeatType_; }
    void setRepeatType(std::int32_t type);
    std::uint64_t repeatInterval() const { return repeatInterval_; }
    void setRepeatInterval(std::uint64_t count);
    std::int32_t repeatIntervalUnits() const { return repeatIntervalUnits_; }
    void setRepeatIntervalUnits(std::int32_t units);
    std::int64_t repeatDaysOfWeek() const { return repeatDaysOfWeek_; }
    void setRepeatDaysOfWeek(std::int64_t mask);
    bool ignoreCreationApproach() const { return ignoreCreationApproach_; }
    void setIgnoreCreationApproach(bool value);
    std::int32_t creationApproach() const { return creationApproach_; }
    void setCreationApproach(std::int32_t approach);
    std::uint64_t creationInterval() const { return creationInterval_; }
    void setCreationInterval(std::uint64_t count);
    std::int32_t creationIntervalUnits() const { return creationIntervalUnits_; }
    void setCreationIntervalUnits(std::int32_t units);
    double endRepeatDate() const { return endRepeatDate_; }
    void setEndRepeatDate(double date);
    const std::optional<std::string>& nextRepeatTaskID() const { return nextRepeatTaskID_; }
    void setNextRepeatTaskID(std::optional<std::string> id);

    // ---- Due date, all-day, reminder ------------------------------------------------------------
    double dueDate() const { return dueDate_; }
    // Stored without seconds (also while loading): the start of its local minute.
    void setDueDate(double date);
    // The start of the date's local minute; 0 for 0 and for a date that is not a finite number.
    static double removeSecondsFromInterval(double date);
    bool allDayTask() const { return allDayTask_; }
    // Outside loading: on turns a reminder that is not whole days into 0 and the same for the
    // move-to-urgent offset; off puts the current hour and minute on the due day.
    void setAllDayTask(bool allDay);
    // On an all-day task: the due date (when set) to 00:00 of its day, a reminder that is not whole
    // days to 0.
    void resetDueDateToAllDayFormat();
    double remindMeDate() const { return remindMeDate_; }
    // On an all-day task, a non-negative offset that is not whole days becomes 0.
    void setRemindMeDate(double offset);

    // ---- Detail editor --------------------------------------------------------------------------
    // Due date switched on: one day ahead (00:01 of tomorrow on an all-day task), plus the
    // settings' move-to-urgent offset when that is on; reminder 0.
    void setDefaultValuesAfterDueDateEnabling();
    // Due date switched off: rule off, no due date, no reminder, no repeat (except repeat after
    // completion).
    void disableDueDate();
    // The editor's edits; each first makes the task urgent when its move-to-urgent moment has
    // already come. The block runs exactly once, before returning.
    void setDueDateWithCompletionBlock(double date, const std::function<void()>& completion);
    void setAllDayTaskWithCompletionBlock(bool allDay, const std::function<void()>& completion);
    // Confirms a move to urgent without asking: runs the completion, never the cancel block.
    void showMoveToUrgentAlertWithCompletionBlockCancelBlock(const std::function<void()>& completion,
                                                             const std::function<void()>& cancel);

    // ---- Move to urgent -------------------------------------------------------------------------
    double moveToUrgentTimeinterval() const { return moveToUrgentTimeinterval_; }
    // On an all-day task, a non-negative offset that is not whole days becomes 0.
    void setMoveToUrgentTimeinterval(double offset);
    // Off while a trigger task is set; else whether the offset is further than 0.1 from -1.
    bool isMoveToUrgentTimeIntervalEnabled() const;
    void disableMoveToUrgentTimeInterval();
    // Urgent now, and the data source told.
    void moveToUrgent();
    // Sets the offset; makes the task urgent first when its new moment has already come (a task
    // with no due date included). The block always receives true.
    void setMoveToUrgentTimeintervalWithCompletionBlock(double offset,
                                                        const std::function<void(bool)>& completion);
    // Now, or 2010-01-01 00:00 when the rule is off or the task is urgent or in the inbox.
    double minDueDate() const;
    double maxMoveToUrgentTimeInterval() const;
    // When the task turns urgent: the due date minus the offset; -1 when it is done or urgent
    // already, has no due date or the rule is off. Nothing schedules a move by it.
    double moveToUrgentTimeStamp() const;

    // ---- Reminder texts -------------------------------------------------------------------------
    // 0 without reminder or due date; else the due moment minus the offset (plus the default
    // remind time less a minute on an all-day task).
    double notificationTimeStampWithDefaultRemindTime(double defaultRemindTime) const;
    // The localized "Due %@" with that moment as "MMM dd HH:mm".
    std::string notificationDescriptionWithDefaultRemindTime(double defaultRemindTime) const;

    // ---- Repeat and creation approach -----------------------------------------------------------
    // The next due date of the rule, with the due date's time of day; none when the rule has no
    // usable step or the calendar gives no date.
    std::optional<double> calculateNextDueDate() const;
    // Whether a next occurrence is due to exist: a repeating rule, the task done (unless
    // ignoreState), a next due date, and that not after a set end date.
    bool shouldHaveNextRepeatTask(bool ignoreState) const;
    // Ends the chain by an end date: now after completion repeats, else the due date.
    void stopRepeating();
    // Now plus the step; none for a rule without a usable step.
    std::optional<double> nextDueDateAfterCompletion() const;
    // The task's repeat step; none for a unit outside 0-5 or a count beyond what the calendar adds.
    static std::optional<KTCalendarStep> dateComponentsForTask(const KTTask& task);
    // The first masked day (00:00) from the start's day on that is not the base's day and not before
    // today, in the start's week or every weeksInterval weeks after it. None for a step of 0 or
    // beyond what the calendar adds, or a mask with bits but none of the seven days.
    static std::optional<double> nextDateMatchingDaysOfWeekStartingFromDateBaseDueDateWeeksInterval(
        std::int64_t daysOfWeek, double start, double baseDueDate, std::uint64_t weeksInterval);
    // The first step of the task's rule after the base that lies on a later day than the base and
    // not before today. None for a rule without a usable step.
    static std::optional<double> nextDateForTaskFromBaseDate(const KTTask& task, double base);
    // The date with the hour, minute and second of the due date; the date itself for no due date.
    static double preserveTimeComponentFromDueDateOnDate(double date, double dueDate);
    // Hidden by the creation approach: up to and including the minute that lies the creation
    // interval before the due date.
    bool stillHiddenBeforeDueDate(double dueDate) const;
    bool stillHiddenBeforeDueDate() const { return stillHiddenBeforeDueDate(dueDate_); }
    // The show moment under the creation approach with a due date, else now.
    void updateCreationTime();

    // ---- Recorded intervals ---------------------------------------------------------------------
    std::vector<std::shared_ptr<KTPomodoro>> pomodorosArray() const;
    std::size_t pomodoroesCount() const { return pomodorosArray().size(); }
    // Null past the end.
    std::shared_ptr<KTPomodoro> pomodoroAtIndex(std::size_t index) const;
    // The first record with the same id; ZKNotFound for an empty id or none.
    std::size_t pomodoroIndex(const KTPomodoro& pomodoro) const;
    // Gives the record this task's id and hands it to the delegate.
    void addPomodoro(const std::shared_ptr<KTPomodoro>& pomodoro);
    void addPomodorosCount(long long count);

    // The parent when it serves tasks, else the one set here (not owned; cleared by its owner).
    KTTaskDataSource* dataSource() const;
    void setDataSource(KTTaskDataSource* dataSource) { dataSource_ = dataSource; }
    // The parent when it takes records.
    KTTaskDelegate* delegate() const;
    // The container makes the next occurrence at once instead of after a short delay.
    bool skipNextTaskCreationDelay() const { return skipNextTaskCreationDelay_; }
    void setSkipNextTaskCreationDelay(bool skip) { skipNextTaskCreationDelay_ = skip; }

    // ---- Calendar ids ---------------------------------------------------------------------------
    // calendarID split at "|||"; empty for none or "".
    std::vector<std::string> idsInCalendarsArray() const;
    void setIdsInCalendarsArray(const std::vector<std::string>& ids);
    void addIDInCalendar(const std::string& id);
    // Removes every equal element.
    void removeIDInCalendar(const std::string& id);

    // ---- Calendar mirror adapters ---------------------------------------------------------------
    const std::string& csiID() const { return ID(); }
    std::string csiTitle() const { return title(); }
    void setCsiTitle(const std::optional<std::string>& title) { setTitle(title); }
    const std::optional<std::string>& csiNote() const { return note_; }
    void setCsiNote(std::optional<std::string> note) { setNote(std::move(note)); }
    double csiDueDate() const { return dueDate_; }
    void setCsiDueDate(double date) { setDueDate(date); }
    void disableCsiDueDate() { disableDueDate(); }
    bool isAllDay() const { return allDayTask_; }
    void setIsAllDay(bool allDay) { setAllDayTask(allDay); }
    double csiRemindMeDate() const { return remindMeDate_; }
    void setCsiRemindMeDate(double offset) { setRemindMeDate(offset); }
    bool isCsiRemindMeDateEnabled() const { return remindMeDate_ > -0.5 || remindMeDate_ < -1.5; }
    void disableCsiRemindMeDate() { setRemindMeDate(-1); }
    bool isCsiRemindMeDateEqualTo(double offset) const;
    std::vector<std::string> csiIdsInCalendarsArray() const { return idsInCalendarsArray(); }
    void setCsiIdsInCalendarsArray(const std::vector<std::string>& ids) { setIdsInCalendarsArray(ids); }
    void addCsiIDInCalendar(const std::string& id) { addIDInCalendar(id); }
    void removeCsiIDInCalendar(const std::string& id) { removeIDInCalendar(id); }

    // ---- Tags (KTTaskTags.cpp) ------------------------------------------------------------------
    // The children are HVLinkForTag items naming tags of the tags container by id; titles and ids
    // come from the data source. Indexes count every link.

    // Links the tag of that title: spaces trimmed from both ends, every "#" removed (nothing left:
    // nothing done). A missing tag is made through the data source; when that is refused because a
    // tag differs only in letter case, that tag is linked. A second link to a tag is refused and
    // logged. The data source hears of each new link (it stamps the tag's last use).
    void addTag(const std::string& title) override;
    void removeTagByName(const std::string& title) override;
    void removeTagAtIndex(std::int64_t index) override;
    void removeAllTags() override;
    void addTagsArray(const std::vector<std::string>& titles) override;
    void removeTagsArray(const std::vector<std::string>& titles) override;
    // The linked tag's title; none for a dangling link (its tag was deleted).
    std::optional<std::string> tagAtIndex(std::int64_t index) const override;
    std::size_t tagsCount() const override { return totalChildsCount(); }
    bool containsTag(const std::string& title) const override;
    std::shared_ptr<HVLinkForTag> tagLinkWithTagID(const std::string& id) const;
    bool containLinkForTagWithID(const std::string& id) const { return tagLinkWithTagID(id) != nullptr; }
    // The titles shown for the task (no dangling links, no "No tags"), computed once and kept until
    // the links change. Computing deletes links without a tag id, with events: never call these
    // while walking the task's siblings.
    std::size_t visibleTagsCount() override { return cachedVisibleTagsArray().size(); }
    std::optional<std::string> visibleTagAtIndex(std::int64_t index) override;
    const std::vector<std::string>& cachedVisibleTagsArray();
    // Deletes every link without a tag id.
    void removeNoTagIDLinks();

    // ---- Statistics over the recorded intervals (KTTaskStatistics.cpp) --------------------------
    // Work records (not breaks) completed (state 3), or skipped (state 4), started in the range.
    std::uint64_t completedPomodorosCount() const;
    std::uint64_t completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const;
    std::int64_t skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const;
    // Their lengths summed with the running sum cut to whole seconds after each addition.
    std::uint64_t completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const;
    // Their exact summed lengths.
    double workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const;
    // From the earlier of today's midnight and a second before the earliest record's start, to the
    // later of now and a second after the latest start.
    ZKTimeIntervalPtr totalTimeInterval() const;

    // ---- Filter matching (KTTaskFiltering.cpp) --------------------------------------------------
    // A task still hidden by its creation approach matches nothing. Else the filter's kind decides:
    // the empty filter passes all; a flag filter wants equal flags and the text in title or note;
    // a filter object wants its text, completion rule, excluded tags and due-date rule met; a
    // report filter wants the completion time in its span (0.1 s either way) and the tags met.
    // Any other kind is logged and fails.
    bool isMatchingFilter(const ZKFilterProtocol& filter) const override;
    // Every filter matches (true for none).
    bool isMatchingFiltersArray(const std::vector<const ZKFilterProtocol*>& filters) const override;
    // 0 any task, 1 done only, 2 not done only; any other option fails.
    bool isMatchingFilterCompletionOption(std::int64_t option) const;
    // The completion rule of a filter object, the timer's-own-tasks flag, then the excluded tags:
    // an untagged task passes unless "No tags" is excluded; a tagged one when one of its found
    // titles is not excluded (dangling links are skipped).
    bool isMatchingTagsContainer(const HVFilterObjectProtocol& filter) const;
    // The due-date rule by local calendar days; true for no filter.
    bool isMatchingDueDateFilterOption(const HVFilterObject* filter) const;
    // True when either date is 0 or less; else whether both fall on one local day.
    bool dueDateIsEqualDateDay(double date) const;
    // True when either date is 0 or less; else the same day, or a later (after) or earlier (not
    // after) due day.
    bool dueDateIsAfterOrEqualtoDayOfDate(bool after, double date) const;
    // 00:00:00 of the date's local day.
    static double dateWithoutTimeComponentsFromInterval(double date);
    // True for an empty text, a note holding it (ignoring case), or the title holding it.
    bool containString(const std::string& text) const override;
    // Hidden (not deep) when a filter is given and the task does not match it, else shown; then the
    // links get the filter as every item's children do.
    void updateWithFilterObject(const ZKTreeItem* filterObject) override;

    // ---- Stored form and merge ------------------------------------------------------------------
    // Storage versions 1.0-3.0 start from the defaults and belong to the timer's list; later ones
    // belong to it unless the entry says otherwise. Recorded intervals stored among the children
    // are dropped (the task list reads them into the interval container).
    void configureWithDictionary(const Value& dictionary,
                                 const ZKTreeItemConvertationToNSDictionaryOption& options) override;
    // The common merge; when any version has calendar ids, they merge as lists keeping the local
    // order (whatever the option) and replace what the common merge chose.
    bool mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) override;

    // Drops the visible-tag cache after the common end of loading.
    void endLoading() override;

  protected:
    // Any change of the links drops the visible-tag cache.
    void itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType type) override;

  private:
    void setCreationTime(double time);
    void setCompletionTime(double time);
    // Whether dueDate minus the move-to-urgent offset lies before now.
    bool moveToUrgentMomentHasPassed() const;
    // After leaving the inbox through another flag.
    void leaveInboxDirectly();

    std::int64_t completionState_ = 0;
    double creationTime_ = 0;
    double completionTime_ = 0;
    std::optional<std::string> note_;
    double dueDate_ = 0;
    bool isImportant_ = false;
    bool isUrgent_ = false;
    bool isSyncingWithPomodoro_ = false;
    bool isSyncingWithCalendar_ = false;
    std::optional<std::string> calendarID_;
    double remindMeDate_ = 0;
    double moveToUrgentTimeinterval_ = -1;
    std::optional<std::string> moveToUrgentOnCompletionTaskID_;
    bool allDayTask_ = false;
    bool isInbox_ = false;
    std::int64_t expectedIntervals_ = -1;
    std::string workTypeID_;
    std::int32_t repeatType_ = 0;
    std::uint64_t repeatInterval_ = 1;
    std::int32_t repeatIntervalUnits_ = 2;
    std::int64_t repeatDaysOfWeek_ = 0;
    bool ignoreCreationApproach_ = false;
    std::int32_t creationApproach_ = 0;
    std::uint64_t creationInterval_ = 1;
    std::int32_t creationIntervalUnits_ = 3;
    double endRepeatDate_ = 0;
    std::optional<std::string> nextRepeatTaskID_;

    std::optional<std::vector<std::string>> cachedVisibleTagsArray_;
    bool skipNextTaskCreationDelay_ = false;
    KTTaskDataSource* dataSource_ = nullptr;
};
