/*
 * Turns a period, a unit and a choice of tasks into the bars or pie slices of a report, its
 * statistics, its task menu and the details of a clicked bar. Setting the period also picks the
 * bar step, and generating then asks the filtered task container for the sums and replaces the
 * bars or the slices. The clicked bar is kept as an interval and matched again by
 * refreshSelectedTimeInterval, which needs the newly built bars to be in place. The filter is
 * loaded on first use; its change events go through an observer to filterDidUpdate, which makes
 * the container match the tasks again, tells the delegate and saves the filter.
 */
#include "reports/data/KTReportData.h"

#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "reports/data/ReportRecords.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodoro.h"
#include "util/CalendarHelpers.h"
#include "util/DateFormatHelpers.h"
#include "util/Utf8.h"
#include "util/ZKNotFound.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

std::string localized(const std::string& key) {
    return Bundle::main().localizedString(key);
}

// The first `count` characters of the text.
std::string prefixOf(const std::string& text, std::size_t count) {
    // Adds up the bytes of the leading characters so that the cut falls between characters: for a
    // count of 2, a two-byte letter followed by a one-byte one gives 3 bytes. A shorter text is
    // returned whole.
    std::size_t bytes = 0;
    Utf8::forEachCharacter(text, [&](const Utf8::Character& character) {
        if (count == 0) return;
        --count;
        bytes += character.bytes.size();
    });
    return text.substr(0, bytes);
}

// Keeps a filter file that cannot be read under a new name, so that the next save does not replace it.
void moveAside(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = ZKTreeItemPlistFile::savePath();
    const fs::path file = folder / (name + ".plist");
    std::error_code error;
    // With no file there is nothing to keep; filterObject also gets here when no filter has been
    // saved yet.
    if (!fs::exists(file, error)) return;
    fs::path aside = folder / (name + ".unreadable.plist");
    // Looks for a free name, so that an earlier kept file is not replaced: first ".unreadable",
    // then ".unreadable-2", ".unreadable-3" and so on.
    for (int n = 2; fs::exists(aside, error); ++n)
        aside = folder / (name + ".unreadable-" + std::to_string(n) + ".plist");
    // The overload with an error code does not throw, so a failed move does not stop filterObject
    // from going on with a new filter.
    fs::rename(file, aside, error);
}

} // namespace

// Turns the filter's change events into filterDidUpdate.
class KTReportData::FilterObserver : public ZKTreeItemEventsNotifier {
  public:
    // Keeps a plain reference, so the observer must not be called after its owner is gone; the
    // owner's destructor detaches it from the filter.
    explicit FilterObserver(KTReportData& owner) : owner_(owner) {}

    void treeItemDidEventForItemsArray(ZKTreeItem*, ZKTreeItemEventType, const ZKTreeItemArray&) override {
        owner_.filterDidUpdate();
    }
    void treeItemDidEvent(ZKTreeItem*, ZKTreeItemEventType) override { owner_.filterDidUpdate(); }
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem*, const std::string&, const Value&,
                                                              const Value&) override {
        owner_.filterDidUpdate();
    }

    // The events from here on are ignored: a change reported through them alone neither refreshes
    // the report nor saves the filter.
    void treeItemWillEventForItemsArray(ZKTreeItem*, ZKTreeItemEventType, const ZKTreeItemArray&) override {}
    void treeItemWillEvent(ZKTreeItem*, ZKTreeItemEventType) override {}
    void treeItemActionFailedWithError(ZKTreeItem*, const ZKError&) override {}
    void treeItemIdWillUpdateFromNewID(ZKTreeItem*, const std::string&, const std::string&) override {}
    void treeItemIdDidUpdateFromNewID(ZKTreeItem*, const std::string&, const std::string&) override {}
    void treeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem*, const std::string&, const Value&) override {}
    void treeItemPropertyValueDidChangeWithArray(ZKTreeItem*,
                                                 const std::vector<ZKTreeItemPropertyChangesObject>&) override {}
    void treeItemTreeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem*, const std::string&,
                                                               const Value&) override {}
    void treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem*, const std::string&,
                                                                      const Value&, const Value&) override {}

  private:
    KTReportData& owner_;
};

KTReportData::KTReportData() = default;

KTReportData::~KTReportData() {
    // The filter is a shared object and may outlive this one, while the observer it points to is
    // destroyed with the members here.
    if (filterObject_) filterObject_->setEventsNotifier(nullptr);
}

// ---- Period ----------------------------------------------------------------------------------------

ZKTimeIntervalPtr KTReportData::timeIntervalForIndex(std::int64_t index) const {
    // Index 0 is the period already set, returned as the same object and not a copy; 1 to 7 map to
    // interval types 0 to 6; 8 is "All data"; anything else gives null.
    if (index == 0) return timeInterval_;
    if (index >= 1 && index <= 7) return ZKTimeInterval::timeIntervalForType(index - 1);
    if (index == 8) {
        auto all = filteredTaskContainer_.totalTimeInterval();
        // The start is moved back to the beginning of its day, so that the first bar does not
        // begin in the middle of one.
        all->setStartTimeStamp(CalendarHelpers::dateWithNoTime(all->startTimeStamp()));
        // A completion time from another device may lie ages ahead, which would make bars by the
        // million; no work starts later than the latest possible time, so the period ends just past it.
        all->setEndTimeStamp(std::min(all->endTimeStamp(), KTPomodoro::kLatestPossibleTime + 1));
        return all;
    }
    return nullptr;
}

void KTReportData::setTimeIntervalWithIndex(std::int64_t index) {
    setTimeInterval(timeIntervalForIndex(index));
}

void KTReportData::setTimeInterval(ZKTimeIntervalPtr interval) {
    timeInterval_ = std::move(interval);
    // The step follows from the period's length and must be renewed with it, since the bars are
    // cut from the two together.
    updateStepValue();
}

void KTReportData::updateStepValue() {
    stepType_ = timeInterval_ ? ReportBars::stepForPeriod(timeInterval_->startTimeStamp(),
                                                          timeInterval_->endTimeStamp())
                              : ReportBars::Day;
}

ZKTimeIntervalPtr KTReportData::period() const {
    // Never null, so the statistics can dereference it without a check. The bar chart tests
    // timeInterval_ itself instead, because without a period it should have no real bars.
    return timeInterval_ ? timeInterval_ : ZKTimeInterval::create<ZKTimeInterval>();
}

long KTReportData::numberOfIntervalsInSelectedPeriod() const {
    if (!timeInterval_) return 0;
    return ReportBars::numberOfBars(ReportBars::Step(stepType_), timeInterval_->startTimeStamp(),
                                    timeInterval_->endTimeStamp());
}

double KTReportData::stepValueForDate(double date) const {
    switch (stepType_) {
    // Seven days of 86400 s. The date matters only for the month step, where a 30-day month gives
    // 2592000 s.
    case ReportBars::Week: return 604800;
    case ReportBars::Month: return CalendarHelpers::numberOfDaysInMonthCount(date) * 86400.0;
    default: return 86400;
    }
}

std::string KTReportData::dateFormatterForCurrentStepType() const {
    switch (stepType_) {
    case ReportBars::Week: return DateFormatHelpers::weekOfMonth();
    case ReportBars::Month: return DateFormatHelpers::monthOfYear();
    default: return DateFormatHelpers::formatDayMonthWithoutYear();
    }
}

// ---- Building --------------------------------------------------------------------------------------

void KTReportData::generateDataWithComplitionBlock(const std::function<void(bool)>& completion) {
    // Type 0 is the bar chart; any other value builds the pie.
    if (type_ != 0)
        generatePieChartDataWithCompletion(completion);
    else
        generateBarChartDataWithCompletion(completion);
}

void KTReportData::generateBarChartDataWithCompletion(const std::function<void(bool)>& completion) {
    barObjects_.clear();
    // Reset here because it is set again only when there are spans; without a period it stays 0
    // and getMaxPomodoroCountInSelectTimeInterval supplies the axis.
    maxValue_ = 0;
    std::vector<ReportBars::Span> spans;
    if (timeInterval_)
        spans = ReportBars::barSpans(ReportBars::Step(stepType_), timeInterval_->startTimeStamp(),
                                     timeInterval_->endTimeStamp());
    // The sums come back in the order of the spans, so index i below means the same bar in both.
    const ReportBars::Sums sums = ReportBars::sumBars(filteredTaskContainer_, spans);
    const auto calendar = Calendar::current();
    const std::string pattern = dateFormatterForCurrentStepType();
    // Kept in whole intervals or whole seconds, not in the hours shown, until the axis maximum is
    // worked out.
    std::int64_t largest = 0;
    barObjects_.reserve(spans.size() + emptyBarCount);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto span = ZKTimeInterval::create<ZKTimeInterval>();
        span->setStartTimeStamp(spans[i].start);
        span->setEndTimeStamp(spans[i].end);
        const std::int64_t value = reportInIntervals_ ? std::int64_t(sums.counts[i]) : sums.seconds[i];
        largest = std::max(largest, value);
        // Seconds become hours in single precision, so 5400 s is shown as 1.5.
        const double shown = reportInIntervals_ ? double(value) : double(float(value) / 3600.0f);
        // The label is formatted from a moment one hour into the bar; for a bar that starts at
        // midnight this is still the same day.
        barObjects_.push_back({span, shown, calendar->format(spans[i].start + 3600, pattern)});
    }
    if (!spans.empty()) {
        // Leaves about a fifth of headroom over the tallest bar, cut to a whole number: 10
        // intervals give 12, but 4 give 4.8 and so 4. In hours the headroom is added in seconds
        // first: 18000 s becomes 21600 s and then 6 hours.
        maxValue_ = std::int64_t(std::trunc(double(largest) * 1.2));
        if (!reportInIntervals_) maxValue_ = std::int64_t(std::trunc(float(maxValue_) / 3600.0f));
    }
    // The empty bars are added even when there are no real ones. Their interval is null, so code
    // that walks barObjects_ must check it before use.
    barObjects_.insert(barObjects_.end(), emptyBarCount, KTBarObject::emptyBar());
    // Called before this method returns, and with true even if no bar has a value; the pie reports
    // false when it has no slices.
    if (completion) completion(true);
}

void KTReportData::generatePieChartDataWithCompletion(const std::function<void(bool)>& completion) {
    pieObjects_.clear();
    // Holds the interval for the whole method: period() may have just created it, and the
    // reference below would otherwise dangle.
    const ZKTimeIntervalPtr period = this->period();
    const ZKTimeInterval& range = *period;
    // Taken in the same unit as the slices. Without a chosen task or filter it covers the whole
    // list's records, also those of tasks that get no slice, so the shares can add up to less than
    // 1.
    const double total =
        reportInIntervals_ ? double(filteredTaskContainer_.completedPomodorosCountInTimeInterval(range))
                           : double(filteredTaskContainer_.completedPomodorosDurationInTimeInterval(range));
    std::vector<KTPieObject> slices;
    // The default task is kept out of the sorting so that its slice comes last, whatever its size.
    std::optional<KTPieObject> defaultSlice;
    if (list_) {
        for (const auto& [task, sums] : filteredTaskContainer_.tasksWithWorkInTimeInterval(range)) {
            const auto amount = std::int64_t(reportInIntervals_ ? sums.count : sums.seconds);
            // An amount below 1 would make a slice with no width but still take up one of the
            // limited places.
            if (amount < 1) continue;
            KTPieObject slice{double(amount) / total, task->localizedTitle(), amount};
            if (task->isDefaultTask())
                defaultSlice = std::move(slice);
            else
                slices.push_back(std::move(slice));
        }
    }
    // The stable sort leaves tasks with equal amounts in list order, so that slices do not swap
    // places between refreshes.
    std::stable_sort(slices.begin(), slices.end(), [](const KTPieObject& a, const KTPieObject& b) {
        return a.numberOfIntervals > b.numberOfIntervals;
    });
    // The default task is not counted here: one slice fewer than the limit plus the default task
    // just fills the pie. At the limit or above, the largest slices keep all places but one and
    // the rest are merged into the last.
    if (slices.size() >= maxItemsInPieChart) {
        // Starts from the default task's amount if it has one, so that its work is in the merged
        // slice and not lost; its title and share are replaced below.
        KTPieObject other = defaultSlice.value_or(KTPieObject{});
        for (std::size_t i = maxItemsInPieChart - 1; i < slices.size(); ++i)
            other.numberOfIntervals += slices[i].numberOfIntervals;
        // Worked out again from the merged amount, since the share copied from the default task
        // covers that task alone.
        other.value = double(other.numberOfIntervals) / total;
        other.title = localized("All other");
        slices.resize(maxItemsInPieChart - 1);
        slices.push_back(std::move(other));
    } else if (defaultSlice) {
        slices.push_back(std::move(*defaultSlice));
    }
    pieObjects_ = std::move(slices);
    if (completion) completion(!pieObjects_.empty());
}

const KTBarObject* KTReportData::barObjectAtIndex(std::size_t index) const {
    // The pointer leads into the vector and is valid only until the bars are built again.
    return index < barObjects_.size() ? &barObjects_[index] : nullptr;
}

const KTPieObject* KTReportData::pieObjectAtIndex(std::size_t index) const {
    return index < pieObjects_.size() ? &pieObjects_[index] : nullptr;
}

std::int64_t KTReportData::getMaxPomodoroCountInSelectTimeInterval() const {
    // The value axis reaches at least 11 intervals or 3 hours, so small values do not fill the
    // chart: a maximum of 4 intervals gives 11, while 6 hours stay 6.
    return std::max<std::int64_t>(maxValue_, reportInIntervals_ ? 11 : 3);
}

// ---- Statistics ------------------------------------------------------------------------------------

std::int64_t KTReportData::totalPomodoroCountWithCompletionState(std::int64_t state) const {
    // State 3 asks for completed intervals and 4 for skipped ones; any other state counts as 0.
    if (state == 3) return std::int64_t(filteredTaskContainer_.completedPomodorosCountInTimeInterval(*period()));
    if (state == 4) return filteredTaskContainer_.skipedPomodorosCountInTimeInterval(*period());
    return 0;
}

std::int64_t KTReportData::countComplitionTasks() const {
    return std::int64_t(filteredTaskContainer_.tasksArrayCompletedInTimeInterval(*period()).size());
}

double KTReportData::totalDuration() const {
    return filteredTaskContainer_.workTimeIntervalInTimeInterval(*period());
}

std::int64_t KTReportData::estimationAccuracyForSelectedPeriod() const {
    // Stored estimates come unchecked: their sum and the percentage must not overflow.
    double estimated = 0;
    std::int64_t done = 0;
    if (!list_) return 0;
    for (const auto& task : filteredTaskContainer_.tasksArrayCompletedInTimeInterval(*period())) {
        // A task without an estimate is left out on both sides, so its work does not count as
        // exceeding a plan.
        if (task->expectedIntervals() <= 0) continue;
        estimated += double(task->expectedIntervals());
        // A task's records are its completed work: their number, without counting them.
        done += std::int64_t(ReportRecords::ofTask(*list_, *task).size());
    }
    // Without any recorded work there is nothing to divide by.
    if (done == 0) return 0;
    // The difference is measured against the work done: 10 done with 8 estimated gives 20, and 10
    // done with 12 estimated gives -20. The result stays below 100 but has no such lower limit.
    const float share = float(double(done) - estimated) / float(done);
    // Adding a half before floor rounds to the nearest whole percent. The clamp keeps the value
    // within what a 64-bit integer holds, as converting a larger one would be undefined.
    return std::int64_t(std::clamp(std::floor(share * 100.0f + 0.5f), -9.0e18f, 9.0e18f));
}

// ---- Task menu -------------------------------------------------------------------------------------

std::size_t KTReportData::menuTaskCount() const {
    const auto& tasks = allTaskArray();
    // The hidden default task is dropped only when it is the last entry, so the positions of the
    // other tasks do not shift.
    const bool hidesDefault = list_ && list_->defaultTaskIsHidden() && !tasks.empty() &&
                              tasks.back()->isDefaultTask();
    // The extra one is "All tasks" at index 0: five tasks with a hidden default at the end give 1
    // + 5 - 1 = 5 entries.
    return 1 + tasks.size() - (hidesDefault ? 1 : 0);
}

std::string KTReportData::menuTitleTaskAtIndex(std::size_t index) const {
    if (index == 0) return localized("All tasks");
    const auto& tasks = allTaskArray();
    // Menu index n stands for task n - 1; an index past the end gives an empty title.
    return index - 1 < tasks.size() ? menuTitleOfTask(*tasks[index - 1]) : std::string();
}

std::string KTReportData::menuTitleOfTask(const KTTask& task) {
    return prefixOf(task.localizedTitle(), 15);
}

std::size_t KTReportData::menuIndexForTaskWithID(const std::optional<std::string>& id) const {
    if (!id || id->empty()) return ZKNotFound;
    // Agrees with menuTaskCount: a hidden default task has no menu entry to point to.
    if (*id == KTTask::defaultTaskID() && list_ && list_->defaultTaskIsHidden()) return ZKNotFound;
    const auto& tasks = allTaskArray();
    for (std::size_t k = 0; k < tasks.size(); ++k)
        if (tasks[k]->ID() == *id) return k + 1;
    return ZKNotFound;
}

void KTReportData::showPreportForTaskAtIndex(std::size_t index) {
    if (index == 0) {
        selectTask_.reset();
    } else {
        // With one task chosen the pie would have a single slice at most, so the report goes back
        // to bars.
        if (type_ == 1) type_ = 0;
        const auto& tasks = allTaskArray();
        // An index past the end leaves the earlier choice in place and skips the update.
        if (index - 1 >= tasks.size()) return;
        selectTask_ = tasks[index - 1];
    }
    filterDidUpdate();
}

std::size_t KTReportData::indexOfSelectedTask() const {
    if (!selectTask_) return 0;
    const auto& tasks = allTaskArray();
    const auto found = std::find(tasks.begin(), tasks.end(), selectTask_);
    // A chosen task that the filter now leaves out gives 0, the index of "All tasks", although
    // selectTask_ still holds it and the report is still limited to it.
    return found == tasks.end() ? 0 : std::size_t(found - tasks.begin()) + 1;
}

std::optional<std::string> KTReportData::selectedTaskID() const {
    return selectTask_ ? std::optional<std::string>(selectTask_->ID()) : std::nullopt;
}

std::string KTReportData::titleSelectedTask() const {
    return selectTask_ ? selectTask_->title() : localized("All tasks");
}

std::string KTReportData::titleTaskAtIndex(std::size_t index) const {
    // Counts from the first task, without the menu's shift by one for "All tasks".
    const auto& tasks = allTaskArray();
    return index < tasks.size() ? tasks[index]->localizedTitle() : std::string();
}

// ---- Clicked bar -----------------------------------------------------------------------------------

void KTReportData::selectTimeIntervalAtIndex(std::size_t index) {
    const KTBarObject* bar = barObjectAtIndex(index);
    // A click on an empty bar or past the end gives a null interval, which clears the selection.
    selectTimeInterval_ = bar ? bar->timeInterval : nullptr;
    refreshSelectedTimeInterval();
}

void KTReportData::refreshSelectedTimeInterval() {
    // The bar as built last: one running to now has grown since it was clicked.
    if (selectTimeInterval_) {
        // Compares starts only, because the end of a bar running to now moves with each build.
        const auto same = std::find_if(barObjects_.begin(), barObjects_.end(), [&](const KTBarObject& bar) {
            return bar.timeInterval && bar.timeInterval->startTimeStamp() == selectTimeInterval_->startTimeStamp();
        });
        // There are three outcomes: a bar with the same start replaces the selection, a selection
        // that still overlaps the period is kept as it was, and one outside it is cleared.
        if (same != barObjects_.end())
            selectTimeInterval_ = same->timeInterval;
        // A bar the period has moved past ("Today" after midnight) is no bar of the chart any more.
        else if (!timeInterval_ || !(selectTimeInterval_->endTimeStamp() > timeInterval_->startTimeStamp() &&
                                     selectTimeInterval_->startTimeStamp() < timeInterval_->endTimeStamp()))
            selectTimeInterval_ = nullptr;
    }
    // Filled after the interval is settled, so that the rows belong to the bar now selected.
    taskArrayForSelectDay_ = selectTimeInterval_
                                 ? filteredTaskContainer_.tasksArrayInTimeInterval(*selectTimeInterval_)
                                 : KTFilteredTaskContainer::TasksArray{};
}

std::uint64_t KTReportData::countPomodorosInSelectedTimeInterval() const {
    return selectTimeInterval_ ? filteredTaskContainer_.completedPomodorosCountInTimeInterval(*selectTimeInterval_)
                               : 0;
}

std::int64_t KTReportData::pomodorosDurationInSelectedTimeInterval() const {
    return selectTimeInterval_
               ? filteredTaskContainer_.completedPomodorosDurationInTimeInterval(*selectTimeInterval_)
               : 0;
}

std::size_t KTReportData::countTasksInSelectedTimeInterval() const {
    if (!selectTimeInterval_) return 0;
    // A chosen task is a row of its own even without work in the bar, and
    // selectedTaskInSelectedBar follows the same rule for row 0.
    return selectTask_ ? 1 : taskArrayForSelectDay_.size();
}

std::shared_ptr<KTTask> KTReportData::selectedTaskInSelectedBar(std::size_t row) const {
    // A task returned from here implies a selected interval; the two per-task methods below rely
    // on this when they dereference selectTimeInterval_.
    if (!selectTimeInterval_) return nullptr;
    if (selectTask_) return row == 0 ? selectTask_ : nullptr;
    return row < taskArrayForSelectDay_.size() ? taskArrayForSelectDay_[row] : nullptr;
}

std::string KTReportData::titleForTaskInSelectedTimeIntervalAtIndex(std::size_t row) const {
    const auto task = selectedTaskInSelectedBar(row);
    return task ? task->localizedTitle() : std::string();
}

std::uint64_t KTReportData::countPomodorosForTaskInSelectedTimeIntervalAtIndex(std::size_t row) const {
    const auto task = selectedTaskInSelectedBar(row);
    if (!task || !list_) return 0;
    // Reads the task's own records, so one row costs no pass over the other tasks' work.
    return ReportRecords::completedIn(ReportRecords::ofTask(*list_, *task), selectTimeInterval_->startTimeStamp(),
                                      selectTimeInterval_->endTimeStamp())
        .count;
}

std::int64_t KTReportData::pomodorosDurationForTaskInSelectedTimeIntervalAtIndex(std::size_t row) const {
    const auto task = selectedTaskInSelectedBar(row);
    if (!task || !list_) return 0;
    return std::int64_t(ReportRecords::completedIn(ReportRecords::ofTask(*list_, *task),
                                                   selectTimeInterval_->startTimeStamp(),
                                                   selectTimeInterval_->endTimeStamp())
                            .seconds);
}

// ---- Filter ----------------------------------------------------------------------------------------

HVFilterObject* KTReportData::filterObject() {
    if (filterObject_) return filterObject_.get();
    std::optional<ZKError> error;
    filterObject_ = ZKTreeItemPlistFile::itemWithFileName<HVFilterObject>(
        filterFileName, ZKTreeItemPlistFile::savePath(), &error);
    if (!filterObject_) {
        // Must come before the new filter is made and any change saves it, as the save goes to the
        // same file name.
        moveAside(filterFileName);
        filterObject_ = ZKTreeItem::create<HVFilterObject>();
    }
    filterObject_->beginObservation();
    // Whatever the file held, these settings start from fixed values, so a text, due date or
    // completion condition saved earlier does not narrow the report.
    filterObject_->setString(std::nullopt);
    filterObject_->setDueDateFiltrationOption(HVFilterObject::DueOff);
    filterObject_->setCompletionStateFilteringOption(HVFilterObject::AnyTask);
    filterObject_->setIsSyncingWithPomodoro(true);
    filterObject_->setNeedsReloading(false);
    // Attached after the settings above, so that they do not run filterDidUpdate, which would
    // notify the delegate and write the file in the middle of loading.
    filterObserver_ = std::make_unique<FilterObserver>(*this);
    filterObject_->setEventsNotifier(filterObserver_.get());
    return filterObject_.get();
}

void KTReportData::filterDidUpdate() {
    // Comes before the delegate call, because the delegate may ask for tasks at once and would
    // otherwise get those matched with the old filter.
    filteredTaskContainer_.filterDidChange();
    if (delegate_) delegate_->reportDataDidUpdate(*this);
    saveFilterSettings();
}

void KTReportData::saveFilterSettings() {
    // While the filter has not been loaded there is nothing to write; choosing a task before then
    // leaves the saved file untouched.
    if (filterObject_) ZKTreeItemPlistFile::saveToFile(*filterObject_, filterFileName);
}

std::uint64_t KTReportData::dataChangeCount() const {
    if (!list_) return 0;
    // A caller can compare this with an earlier value to see that tasks or records have changed,
    // but not which of them. Changes of the filter are not part of it.
    return list_->tasksContainer()->changeCount() + list_->pomodorosContainer()->changeCount();
}
