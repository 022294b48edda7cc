/*
 * Keeps a task's due date together with two offsets counted back from it in seconds, one for the
 * reminder and one for the move to urgent. The setters bring values into a storable form: due
 * dates to the whole minute, and for all-day tasks only whole-day offsets. Moments such as the
 * notification time are computed on demand as the due date less the offset, so a new due date
 * shifts them too. The variants with a completion block first decide whether the task turns
 * urgent, then store the value and run the block.
 */
#include "platform/foundation/Bundle.h"
#include "settings/HVAppSettings.h"
#include "tasks/KTTask.h"
#include "util/CalendarHelpers.h"
#include "util/ZKDate.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kOneDay = 86400;

bool isSameDay(double a, double b) {
    auto calendar = Calendar::current();
    return calendar->startOfDay(a) == calendar->startOfDay(b);
}

} // namespace

// ---- Due date, all-day, reminder ----------------------------------------------------------------

// Computed from the local second rather than rebuilt from the wall-clock fields, which name two
// moments in the hour a daylight-saving change repeats.
double KTTask::removeSecondsFromInterval(double date) {
    // 0 means no due date, so a value that is not finite clears the date.
    if (!std::isfinite(date) || date == 0) return 0;
    const double whole = std::floor(date);
    // A date at 10:15:42.7 loses its fraction, then 42 seconds, and is stored as 10:15:00.
    return whole - Calendar::current()->components(whole).second;
}

void KTTask::setDueDate(double date) {
    storeProperty("dueDate", dueDate_, removeSecondsFromInterval(date));
}

void KTTask::setAllDayTask(bool allDay) {
    // Read before the store, so that switching off a flag that was already off leaves the due time
    // alone.
    const bool wasAllDay = allDayTask_;
    storeProperty("allDayTask", allDayTask_, allDay);
    // While loading, only the flag is taken; the date and offsets are not adjusted to it.
    if (isLoading()) return;
    if (allDay) {
        // A negative reminder means none and is kept. One that does not fit an all-day task falls
        // back to the due moment itself.
        if (remindMeDate_ >= 0 && !CalendarHelpers::onlyDaysInTimeInterval(remindMeDate_)) {
            storedStateWillChange();
            remindMeDate_ = 0;
        }
        if (moveToUrgentTimeinterval_ >= 0 &&
            !CalendarHelpers::onlyDaysInTimeInterval(moveToUrgentTimeinterval_))
            setMoveToUrgentTimeinterval(0);
    } else if (wasAllDay && dueDate_ != 0) {
        // A task without a due date keeps none rather than gaining a time on 1 January 1970.
        auto calendar = Calendar::current();
        // The day stays and the time of day comes from now: due on 5 May and switched at 14:37
        // gives 5 May, 14:37.
        DateComponents due = calendar->components(dueDate_);
        const DateComponents now = calendar->components(ZKDate::date());
        due.hour = now.hour;
        due.minute = now.minute;
        due.second = 0;
        setDueDate(calendar->date(due));
    }
}

void KTTask::resetDueDateToAllDayFormat() {
    if (!allDayTask_) return;
    // No due date stays none rather than becoming local midnight of 1 January 1970.
    if (dueDate_ != 0) setDueDate(CalendarHelpers::dateWithNoTime(dueDate_));
    // An offset of 90000 s leaves 3600 s over a whole day and is reset to 0, while 172800 s is
    // exactly two days and stays.
    if (remindMeDate_ > 0 && std::fmod(std::trunc(remindMeDate_), kOneDay) != 0) setRemindMeDate(0);
}

// The offset is in seconds before the due date, negative for no reminder. The all-day flag must be
// set first, as it decides which offsets are accepted.
void KTTask::setRemindMeDate(double offset) {
    if (allDayTask_ && offset >= 0 && !CalendarHelpers::onlyDaysInTimeInterval(offset)) offset = 0;
    storeProperty("remindMeDate", remindMeDate_, offset);
}

// ---- Detail editor ------------------------------------------------------------------------------

void KTTask::setDefaultValuesAfterDueDateEnabling() {
    const double now = ZKDate::date();
    const auto settings = appSettings();
    const bool toUrgent = settings && settings->isMoveToUrgentTimeIntervalEnabled();
    const double lead = toUrgent ? settings->defaultMoveToUrgentTimeInterval() : 0;
    // The lead is added to the one day ahead, so the move to urgent still lies about a day off: a
    // lead of 172800 s gives 3 days. The INT_MAX test below keeps the conversion to int defined.
    const double days = 1 + lead / kOneDay;
    double due = (allDayTask_ ? CalendarHelpers::dateWithNoTime(now) + 60 : now) + kOneDay + lead;
    // Across a clock change 86400 s is not a day: an all-day task landed on the wrong day.
    if (allDayTask_ && CalendarHelpers::onlyDaysInTimeInterval(lead) && std::abs(days) <= INT_MAX)
        due = CalendarHelpers::firstMomentOfDayAfterDays(now, int(days)) + 60;
    if (toUrgent)
        setMoveToUrgentTimeinterval(lead);
    else
        disableMoveToUrgentTimeInterval();
    setDueDate(due);
    setRemindMeDate(0);
}

void KTTask::disableDueDate() {
    disableMoveToUrgentTimeInterval();
    setDueDate(0);
    setRemindMeDate(-1);
    // Type 5 counts from the completion, not from the due date, so it can go on without one.
    if (repeatType_ != 5) setRepeatType(0);
}

void KTTask::setDueDateWithCompletionBlock(double date, const std::function<void()>& completion) {
    // Urgent at once when the moment of the move is not in the future: with an offset of 3600 s, a
    // date 30 minutes ahead qualifies.
    if (isMoveToUrgentTimeIntervalEnabled() && !isUrgent_ &&
        !(date - moveToUrgentTimeinterval_ > ZKDate::date()) && !isCompleted() && !isInbox_)
        setIsUrgent(true);
    setDueDate(date);
    if (completion) completion();
}

void KTTask::setAllDayTaskWithCompletionBlock(bool allDay, const std::function<void()>& completion) {
    // Tests the due date as it is before the reset below changes it.
    if (allDay && !isUrgent_ && isMoveToUrgentTimeIntervalEnabled() && !isInbox_ &&
        isSameDay(dueDate_, ZKDate::date()))
        setIsUrgent(true);
    setAllDayTask(allDay);
    // Has to follow setAllDayTask, since the reset returns early unless the flag is set.
    if (allDay) resetDueDateToAllDayFormat();
    if (completion) completion();
}

void KTTask::showMoveToUrgentAlertWithCompletionBlockCancelBlock(const std::function<void()>& completion,
                                                                 const std::function<void()>&) {
    // Nothing is asked here: the completion runs at once and the cancel block is never called.
    if (completion) completion();
}

// ---- Move to urgent -----------------------------------------------------------------------------

void KTTask::setMoveToUrgentTimeinterval(double offset) {
    if (allDayTask_ && offset >= 0 && !CalendarHelpers::onlyDaysInTimeInterval(offset)) offset = 0;
    storeProperty("moveToUrgentTimeinterval", moveToUrgentTimeinterval_, offset);
}

bool KTTask::isMoveToUrgentTimeIntervalEnabled() const {
    // A task that waits for another task's completion has no timed move, whatever its offset says.
    if (moveToUrgentOnCompletionTaskID_ && !moveToUrgentOnCompletionTaskID_->empty()) return false;
    return std::fabs(moveToUrgentTimeinterval_ - moveToUrgentTimeIntervalDisableTimeInterval()) > 0.1;
}

void KTTask::disableMoveToUrgentTimeInterval() {
    // The value passes through the setter, so it must be one the all-day rule there leaves
    // unchanged.
    setMoveToUrgentTimeinterval(moveToUrgentTimeIntervalDisableTimeInterval());
}

void KTTask::moveToUrgent() {
    setIsUrgent(true);
    if (KTTaskDataSource* source = dataSource()) source->taskWasAutomaticallyMovedToUrgent(*this);
}

void KTTask::setMoveToUrgentTimeintervalWithCompletionBlock(double offset,
                                                            const std::function<void(bool)>& completion) {
    // Without a due date there is no moment to come, so any offset but the disabling one makes an
    // uncompleted task urgent.
    const bool momentToCome = dueDate_ > 0 && dueDate_ - offset > ZKDate::date();
    if (!(offset == moveToUrgentTimeIntervalDisableTimeInterval() || momentToCome || isCompleted()))
        setIsUrgent(true);
    setMoveToUrgentTimeinterval(offset);
    if (completion) completion(true);
}

double KTTask::minDueDate() const {
    if (!isMoveToUrgentTimeIntervalEnabled() || isUrgent_ || isInbox_)
        return Calendar::current()->date({2010, 1, 1, 0, 0, 0, 0});
    return ZKDate::date();
}

double KTTask::maxMoveToUrgentTimeInterval() const {
    // Keeps the move at least an hour away: due in 5 hours allows an offset of up to 4. The result
    // is negative when less than an hour is left.
    return dueDate_ - ZKDate::date() - 3600;
}

double KTTask::moveToUrgentTimeStamp() const {
    // -1 stands for no pending move.
    if (isCompleted() || isUrgent_ || dueDate_ < 10 || !isMoveToUrgentTimeIntervalEnabled()) return -1;
    return dueDate_ - moveToUrgentTimeinterval_;
}

// ---- Reminder texts -----------------------------------------------------------------------------

double KTTask::notificationTimeStampWithDefaultRemindTime(double defaultRemindTime) const {
    if (remindMeDate_ < -0.5 || dueDate_ < 10) return 0;
    // All-day defaults lie 60 s past midnight, which is taken off before the time of day is added.
    // Due at 00:01 with a reminder of 86400 s and a default of 32400 s gives 09:00 on the day
    // before.
    return dueDate_ - remindMeDate_ + (allDayTask_ ? defaultRemindTime - 60 : 0);
}

std::string KTTask::notificationDescriptionWithDefaultRemindTime(double defaultRemindTime) const {
    // Names the due moment, not the reminder's, so the offset is not subtracted.
    const double moment = dueDate_ + (allDayTask_ ? defaultRemindTime - 60 : 0);
    std::string text = Bundle::main().localizedString("Due %@");
    const std::string date = Calendar::current()->format(moment, "MMM dd HH:mm");
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, date);
    return text;
}
