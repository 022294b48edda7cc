#pragma once

#include "model/ZKTimeInterval.h"
#include "reports/data/KTFilteredTaskContainerDataSource.h"
#include "reports/data/ReportRecords.h"
#include "tasks/KTTasksContainer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class HVFilterObject;
class KTTask;
class KTTasksList;

// The reports' view of the task list: the chosen task alone, else the tasks passing the report's
// tag filter, else the whole list. It asks the data source anew for every question and keeps only
// what it built from the tasks and records until they change: the tasks that pass the filter, and
// the work by task of the last span asked about. A question about a span costs the records started
// in it, not all records: one task's sums come from its own records by binary search, several
// tasks' from the span's work by task (ReportRecords), taken once for a refresh's questions.
class KTFilteredTaskContainer {
  public:
    using TasksArray = KTTasksContainer::TasksArray;

    explicit KTFilteredTaskContainer(KTFilteredTaskContainerDataSource* dataSource = nullptr)
        : dataSource_(dataSource) {}
    KTFilteredTaskContainerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(KTFilteredTaskContainerDataSource* dataSource) { dataSource_ = dataSource; }

    std::shared_ptr<KTTask> selectTask() const;
    KTTasksList* list() const;
    HVFilterObject* filter() const;
    // A filter with at least one excluded tag; its other settings are the tasks' own concern.
    bool isFilterEnabled() const;

    // With the filter enabled, the tasks that match it, in order; else the tasks as given.
    TasksArray filterTasksArray(const TasksArray& tasks) const;
    // The list's counted tasks, filtered (the chosen task is not looked at). Kept until the tasks,
    // the filter or the minute change (a task may be hidden until its due moment), so that a
    // caller asking for one entry at a time pays for the matching once.
    const TasksArray& allTasksArray() const;
    // The filter changed in place: the next allTasksArray matches the tasks again.
    void filterDidChange() { ++filterChanges_; }
    // Counted tasks with completed work started in the span, in list order; the chosen task alone.
    TasksArray tasksArrayInTimeInterval(const ZKTimeInterval& range) const;
    // The same tasks, each with its sums over the span.
    struct TaskWork {
        std::shared_ptr<KTTask> task;
        ReportRecords::Sums sums;
    };
    std::vector<TaskWork> tasksWithWorkInTimeInterval(const ZKTimeInterval& range) const;
    // Counted tasks completed strictly inside the span; the chosen task alone when it is done
    // (whenever), none when it is not.
    TasksArray tasksArrayCompletedInTimeInterval(const ZKTimeInterval& range) const;

    std::uint64_t completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const;
    std::int64_t skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const;
    std::int64_t completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const;
    double workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const;
    // The span "All data" covers; it always reaches to now.
    ZKTimeIntervalPtr totalTimeInterval() const;

    // The tasks whose own sums make the answers: the chosen task, else the filtered tasks; none
    // when the whole list answers (every record, also of hidden and removed tasks).
    std::optional<TasksArray> summedTasks() const;

  private:
    // What allTasksArray was built from, and what it answered (with the filter enabled, also as a
    // set, for the other questions). The items are held weakly: a freed item's address may be taken
    // by a new one, which must not be answered with the old tasks.
    struct AllTasks {
        std::weak_ptr<const ZKTreeItem> tasks;
        std::weak_ptr<const ZKTreeItem> filter;
        std::uint64_t tasksChangeCount = 0, filterChanges = 0;
        double minute = 0;
        TasksArray array;
        std::unordered_set<const KTTask*> passing;
    };
    // The work by task of the last span asked about in one state, kept until the tasks or the
    // records change, so that a refresh's questions about one span take its records once.
    struct Work {
        std::weak_ptr<const ZKTreeItem> tasks, records;
        std::uint64_t tasksChangeCount = 0, recordsChangeCount = 0;
        double start = 0, end = 0;
        ReportRecords::SumsByTask byTask;
    };

    // The given tasks, counted tasks of the list, that pass the filter (those of allTasksArray).
    TasksArray passingOf(TasksArray tasks) const;
    // Completed (or skipped) work by task.
    const ReportRecords::SumsByTask& workIn(KTTasksList& list, const ZKTimeInterval& range,
                                            std::int64_t state) const;
    // The tasks' work in that state over the span; one task's completed work from its own records.
    template <class Value, class Pick>
    Value sumOver(KTTasksList& list, const TasksArray& tasks, const ZKTimeInterval& range, std::int64_t state,
                  Pick pick) const;

    KTFilteredTaskContainerDataSource* dataSource_;
    std::uint64_t filterChanges_ = 0;
    mutable std::optional<AllTasks> allTasks_;
    mutable std::optional<Work> completedWork_, skippedWork_;
};
