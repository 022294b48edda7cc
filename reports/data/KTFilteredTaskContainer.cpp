#include "reports/data/KTFilteredTaskContainer.h"

#include "reports/data/ReportRecords.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"

namespace {

// A task's sums over the span, summed over the tasks.
template <class Value, class Pick>
Value sumOver(const KTTasksList& list, const KTFilteredTaskContainer::TasksArray& tasks,
              const ZKTimeInterval& range, Pick pick) {
    Value total{};
    for (const auto& task : tasks)
        total += Value(pick(ReportRecords::completedIn(ReportRecords::ofTask(list, *task), range.startTimeStamp(),
                                                       range.endTimeStamp())));
    return total;
}

// A completed task's time counts from here; earlier ones are unset or damaged.
constexpr double kFirstRealCompletionTime = 100;

} // namespace

std::shared_ptr<KTTask> KTFilteredTaskContainer::selectTask() const {
    return dataSource_ ? dataSource_->selectedTaskForTaskContainer(*this) : nullptr;
}

KTTasksList* KTFilteredTaskContainer::list() const {
    return dataSource_ ? dataSource_->taskListForTaskContainer(*this) : nullptr;
}

HVFilterObject* KTFilteredTaskContainer::filter() const {
    return dataSource_ ? dataSource_->filterObjectForTaskContainer(*this) : nullptr;
}

bool KTFilteredTaskContainer::isFilterEnabled() const {
    const HVFilterObject* object = filter();
    return object && object->tagsCount() > 0;
}

KTFilteredTaskContainer::TasksArray KTFilteredTaskContainer::filterTasksArray(const TasksArray& tasks) const {
    if (!isFilterEnabled()) return tasks;
    const HVFilterObject& object = *filter();
    TasksArray matching;
    for (const auto& task : tasks)
        if (task->isMatchingFilter(object)) matching.push_back(task);
    return matching;
}

KTFilteredTaskContainer::TasksArray KTFilteredTaskContainer::allTasksArray() const {
    KTTasksList* tasks = list();
    return tasks ? filterTasksArray(tasks->tasksContainer()->allTasksArray()) : TasksArray{};
}

std::optional<KTFilteredTaskContainer::TasksArray> KTFilteredTaskContainer::summedTasks() const {
    if (auto task = selectTask()) return TasksArray{task};
    if (isFilterEnabled()) return allTasksArray();
    return std::nullopt;
}

KTFilteredTaskContainer::TasksArray
KTFilteredTaskContainer::tasksArrayInTimeInterval(const ZKTimeInterval& range) const {
    if (auto task = selectTask()) return {task};
    KTTasksList* tasks = list();
    if (!tasks) return {};
    // The list's rule (counted tasks with work in the span), by binary search per task.
    TasksArray withWork;
    for (const auto& child : tasks->tasksContainer()->fastEnumerator()) {
        auto task = std::dynamic_pointer_cast<KTTask>(child);
        if (!task || !task->isSyncingWithPomodoro()) continue;
        const auto at = ReportRecords::startedIn(ReportRecords::ofTask(*tasks, *task), range.startTimeStamp(),
                                                 range.endTimeStamp());
        if (at.last > at.first) withWork.push_back(std::move(task));
    }
    return filterTasksArray(withWork);
}

KTFilteredTaskContainer::TasksArray
KTFilteredTaskContainer::tasksArrayCompletedInTimeInterval(const ZKTimeInterval& range) const {
    if (auto task = selectTask()) return task->completionState() == 3 ? TasksArray{task} : TasksArray{};
    KTTasksList* tasks = list();
    return tasks ? filterTasksArray(tasks->tasksArrayCompletedInTimeInterval(range)) : TasksArray{};
}

std::uint64_t KTFilteredTaskContainer::completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks())
        return sumOver<std::uint64_t>(*tasks, *summed, range, [](const auto& sums) { return sums.count; });
    return tasks->completedPomodorosCountInTimeInterval(range);
}

std::int64_t KTFilteredTaskContainer::skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks()) {
        std::int64_t total = 0;
        for (const auto& task : *summed) total += task->skipedPomodorosCountInTimeInterval(range);
        return total;
    }
    return tasks->skipedPomodorosCountInTimeInterval(range);
}

std::int64_t
KTFilteredTaskContainer::completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks())
        return sumOver<std::int64_t>(*tasks, *summed, range, [](const auto& sums) { return sums.seconds; });
    return tasks->completedPomodorosDurationInTimeInterval(range);
}

double KTFilteredTaskContainer::workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks())
        return sumOver<double>(*tasks, *summed, range, [](const auto& sums) { return sums.work; });
    // The list's rule (every task of the container), by binary search per task.
    TasksArray all;
    for (const auto& child : tasks->tasksContainer()->fastEnumerator())
        if (auto task = std::dynamic_pointer_cast<KTTask>(child)) all.push_back(std::move(task));
    return sumOver<double>(*tasks, all, range, [](const auto& sums) { return sums.work; });
}

ZKTimeIntervalPtr KTFilteredTaskContainer::totalTimeInterval() const {
    KTTasksList* tasks = list();
    const auto summed = summedTasks();
    if (!summed) return tasks ? tasks->totalTimeInterval() : ZKTimeInterval::clearTimeInterval();
    auto records = ZKTimeInterval::clearTimeInterval();
    for (const auto& task : *summed)
        records = ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(*records, *task->totalTimeInterval());
    auto completions = ZKTimeInterval::clearTimeInterval();
    bool first = true;
    for (const auto& task : *summed) {
        const double time = task->completionTime();
        if (task->completionState() != 3 || !(time > kFirstRealCompletionTime)) continue;
        if (first) {
            completions->setEndTimeStamp(time);
            completions->setStartTimeStamp(time);
            first = false;
        }
        if (time < completions->startTimeStamp()) completions->setStartTimeStamp(time - 1);
        if (time > completions->endTimeStamp()) completions->setEndTimeStamp(time + 1);
    }
    return ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(*records, *completions);
}
