#pragma once

#include "model/ZKTimeInterval.h"
#include "reports/data/KTBarObject.h"
#include "reports/data/KTFilteredTaskContainer.h"
#include "reports/data/KTFilteredTaskContainerDataSource.h"
#include "reports/data/KTPieObject.h"
#include "reports/data/KTReportDataDelegate.h"
#include "reports/data/ReportBars.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVFilterObject;
class KTTask;
class KTTasksList;

// The model of the reports window: its settings (period, step, units, chart type, chosen task,
// tag filter) and what it shows: bars per day, week or month, up to twelve pie slices, the period's
// statistics, the task menu and the tasks of a clicked bar. It reads the tasks and records only
// through its KTFilteredTaskContainer and writes nothing but the report filter file.
class KTReportData : public KTFilteredTaskContainerDataSource {
  public:
    static constexpr const char* filterFileName = "HVReportFilterFileName";
    static constexpr std::size_t periodCount = 9;
    static constexpr std::size_t emptyBarCount = 30;
    static constexpr std::size_t maxItemsInPieChart = 12;

    KTReportData();
    ~KTReportData() override;
    KTReportData(const KTReportData&) = delete;
    KTReportData& operator=(const KTReportData&) = delete;

    // ---- Settings (plain stores; nothing is rebuilt until asked) -----------------------------
    KTTasksList* list() const { return list_; }
    void setList(KTTasksList* list) { list_ = list; }
    KTReportDataDelegate* delegate() const { return delegate_; }
    void setDelegate(KTReportDataDelegate* delegate) { delegate_ = delegate; }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    bool reportInIntervals() const { return reportInIntervals_; }
    void setReportInIntervals(bool intervals) { reportInIntervals_ = intervals; }
    std::int64_t stepType() const { return stepType_; }

    // ---- Period ------------------------------------------------------------------------------
    // 0 the current period, 1-7 the presets, 8 all data; null for any other index.
    ZKTimeIntervalPtr timeIntervalForIndex(std::int64_t index) const;
    void setTimeIntervalWithIndex(std::int64_t index);
    void setTimeInterval(ZKTimeIntervalPtr interval);
    // After the ends of the period were edited in place.
    void updateStepValue();
    const ZKTimeIntervalPtr& reportTimeInterval() const { return timeInterval_; }
    long numberOfIntervalsInSelectedPeriod() const;
    long countDayPlus() const { return numberOfIntervalsInSelectedPeriod() + long(emptyBarCount); }
    // Seconds of a bar starting at the date: a day, a week, or the days of the date's month.
    double stepValueForDate(double date) const;
    // The ICU pattern of the bar labels for the current step.
    std::string dateFormatterForCurrentStepType() const;

    // ---- Building (synchronous; the completion runs once before the call returns) ---------------
    void generateDataWithComplitionBlock(const std::function<void(bool)>& completion);
    void generateBarChartDataWithCompletion(const std::function<void(bool)>& completion);
    void generatePieChartDataWithCompletion(const std::function<void(bool)>& completion);
    const std::vector<KTBarObject>& barObjects() const { return barObjects_; }
    const KTBarObject* barObjectAtIndex(std::size_t index) const;
    const std::vector<KTPieObject>& pieChardObjects() const { return pieObjects_; }
    const KTPieObject* pieObjectAtIndex(std::size_t index) const;
    std::size_t numberOfPieObjects() const { return pieObjects_.size(); }
    std::int64_t maxValue() const { return maxValue_; }
    // The value axis maximum: at least 11 intervals or 3 hours.
    std::int64_t getMaxPomodoroCountInSelectTimeInterval() const;

    // ---- Statistics for the period -----------------------------------------------------------
    // State 3 completed, 4 skipped work intervals; 0 for any other state.
    std::int64_t totalPomodoroCountWithCompletionState(std::int64_t state) const;
    std::int64_t countComplitionTasks() const;
    double totalDuration() const;
    // Per cent more (or fewer) intervals than estimated by the tasks completed in the period.
    std::int64_t estimationAccuracyForSelectedPeriod() const;

    // ---- Task menu ---------------------------------------------------------------------------
    // "All tasks", then the counted tasks (narrowed by the tag filter).
    std::size_t menuTaskCount() const;
    std::string menuTitleTaskAtIndex(std::size_t index) const;
    // A task's title in the menu: its first 15 characters.
    static std::string menuTitleOfTask(const KTTask& task);
    // ZKNotFound for an empty id, an unknown one, and the default task while the list hides it.
    std::size_t menuIndexForTaskWithID(const std::optional<std::string>& id) const;
    // 0 all tasks; k the menu's task k (forcing the bar chart); past the end nothing happens.
    void showPreportForTaskAtIndex(std::size_t index);
    std::size_t indexOfSelectedTask() const;
    std::optional<std::string> selectedTaskID() const;
    std::string titleSelectedTask() const;
    // Valid until the tasks or the filter next change.
    const KTFilteredTaskContainer::TasksArray& allTaskArray() const { return filteredTaskContainer_.allTasksArray(); }
    std::size_t totalTaskCount() const { return allTaskArray().size(); }
    std::string titleTaskAtIndex(std::size_t index) const;

    // ---- Clicked bar -------------------------------------------------------------------------
    // Only a bar with a span is taken; the bars past the period (and a bad index) select nothing,
    // which leaves an empty list.
    void selectTimeIntervalAtIndex(std::size_t index);
    // Takes the selected bar again from the bars as built last (the bar starting where it started;
    // none where the period has moved past it), then the tasks working in it, after the records or
    // tasks changed.
    void refreshSelectedTimeInterval();
    const ZKTimeIntervalPtr& selectTimeInterval() const { return selectTimeInterval_; }
    std::uint64_t countPomodorosInSelectedTimeInterval() const;
    std::int64_t pomodorosDurationInSelectedTimeInterval() const;
    std::size_t countTasksInSelectedTimeInterval() const;
    std::string titleForTaskInSelectedTimeIntervalAtIndex(std::size_t row) const;
    std::uint64_t countPomodorosForTaskInSelectedTimeIntervalAtIndex(std::size_t row) const;
    std::int64_t pomodorosDurationForTaskInSelectedTimeIntervalAtIndex(std::size_t row) const;

    // ---- Filter ------------------------------------------------------------------------------
    // Read from its file on first use (a new one when there is none; an unreadable file is
    // renamed aside first). Only its excluded tags act on the report.
    HVFilterObject* filterObject();
    // The same filter, shared with a panel that edits it.
    std::shared_ptr<HVFilterObject> sharedFilterObject() {
        filterObject();
        return filterObject_;
    }
    // Tells the delegate, then writes the filter back.
    void filterDidUpdate();
    void saveFilterSettings();

    // Equal counts mean the tasks and records are as they were at the last look.
    std::uint64_t dataChangeCount() const;

    const KTFilteredTaskContainer& filteredTaskContainer() const { return filteredTaskContainer_; }

    // ---- Answers to the filtered container ----------------------------------------------------
    HVFilterObject* filterObjectForTaskContainer(const KTFilteredTaskContainer&) override { return filterObject(); }
    KTTasksList* taskListForTaskContainer(const KTFilteredTaskContainer&) override { return list_; }
    std::shared_ptr<KTTask> selectedTaskForTaskContainer(const KTFilteredTaskContainer&) override {
        return selectTask_;
    }

  private:
    class FilterObserver;
    std::shared_ptr<KTTask> selectedTaskInSelectedBar(std::size_t row) const;
    // The period, or an empty span before one is set.
    ZKTimeIntervalPtr period() const;

    KTTasksList* list_ = nullptr;
    KTReportDataDelegate* delegate_ = nullptr;
    std::int64_t stepType_ = ReportBars::Day;
    bool reportInIntervals_ = true;
    std::int64_t type_ = 0;
    std::shared_ptr<HVFilterObject> filterObject_;
    std::unique_ptr<FilterObserver> filterObserver_;
    ZKTimeIntervalPtr timeInterval_;
    std::int64_t maxValue_ = 0;
    std::shared_ptr<KTTask> selectTask_;
    ZKTimeIntervalPtr selectTimeInterval_;
    KTFilteredTaskContainer::TasksArray taskArrayForSelectDay_;
    std::vector<KTBarObject> barObjects_;
    std::vector<KTPieObject> pieObjects_;
    KTFilteredTaskContainer filteredTaskContainer_{this};
};
