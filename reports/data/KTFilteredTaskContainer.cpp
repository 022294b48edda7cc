#include "reports/data/KTFilteredTaskContainer.h"

#include "reports/data/ReportRecords.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "timer/ZKTimerProtocol.h"
#include "util/ZKDate.h"

#include <cmath>

namespace {

// The tasks' sums of their work in that state over the span, out of one pass over its records,
// added up in the tasks' order.
template <class Value, class Pick>
Value sumFromOnePass(KTTasksList& list, const KTFilteredTaskContainer::TasksArray& tasks,
                     const ZKTimeInterval& range, std::int64_t state, Pick pick) {
    const auto byTask = ReportRecords::workByTaskIn(list, range.startTimeStamp(), range.endTimeStamp(), state);
    Value total{};
    if (byTask.empty()) return total;
    for (const auto& task : tasks)
        if (const auto found = byTask.find(task.get()); found != byTask.end()) total += Value(pick(found->second));
    return total;
}

// The tasks' completed work over the span: one task's from its own records by binary search.
template <class Value, class Pick>
Value sumOver(KTTasksList& list, const KTFilteredTaskContainer::TasksArray& tasks, const ZKTimeInterval& range,
              Pick pick) {
    if (tasks.size() != 1) return sumFromOnePass<Value>(list, tasks, range, ZKTimerState::Completed, pick);
    return Value(pick(ReportRecords::completedIn(ReportRecords::ofTask(list, *tasks.front()),
                                                 range.startTimeStamp(), range.endTimeStamp())));
}

// Whether the kept reference names this very item (or, for none, was never set).
bool namesItem(const std::weak_ptr<const ZKTreeItem>& kept, const ZKTreeItem* item) {
    if (item) return kept.lock().get() == item;
    const std::weak_ptr<const ZKTreeItem> none;
    return !kept.owner_before(none) && !none.owner_before(kept);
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

const KTFilteredTaskContainer::TasksArray& KTFilteredTaskContainer::allTasksArray() const {
    static const TasksArray none;
    KTTasksList* tasks = list();
    if (!tasks || !tasks->tasksContainer()) return none;
    KTTasksContainer& container = *tasks->tasksContainer();
    const HVFilterObject* object = filter();
    const double minute = std::floor(ZKDate::date() / 60);
    if (allTasks_ && namesItem(allTasks_->tasks, &container) && namesItem(allTasks_->filter, object) &&
        allTasks_->tasksChangeCount == container.changeCount() && allTasks_->filterChanges == filterChanges_ &&
        allTasks_->minute == minute)
        return allTasks_->array;
    allTasks_ = AllTasks{container.weak_from_this(),
                         object ? object->weak_from_this() : std::weak_ptr<const ZKTreeItem>(),
                         container.changeCount(), filterChanges_, minute,
                         filterTasksArray(container.allTasksArray())};
    return allTasks_->array;
}

std::optional<KTFilteredTaskContainer::TasksArray> KTFilteredTaskContainer::summedTasks() const {
    if (auto task = selectTask()) return TasksArray{task};
    if (isFilterEnabled()) return allTasksArray();
    return std::nullopt;
}

KTFilteredTaskContainer::TasksArray
KTFilteredTaskContainer::tasksArrayInTimeInterval(const ZKTimeInterval& range) const {
    TasksArray tasks;
    for (auto& work : tasksWithWorkInTimeInterval(range)) tasks.push_back(std::move(work.task));
    return tasks;
}

std::vector<KTFilteredTaskContainer::TaskWork>
KTFilteredTaskContainer::tasksWithWorkInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (auto task = selectTask()) {
        if (!tasks) return {{task, {}}};
        return {{task, ReportRecords::completedIn(ReportRecords::ofTask(*tasks, *task), range.startTimeStamp(),
                                                  range.endTimeStamp())}};
    }
    if (!tasks) return {};
    // The list's rule (counted tasks with work in the span), from one pass over the span's records.
    const auto byTask = ReportRecords::workByTaskIn(*tasks, range.startTimeStamp(), range.endTimeStamp(),
                                                     ZKTimerState::Completed);
    std::vector<TaskWork> withWork;
    if (byTask.empty()) return withWork;
    const HVFilterObject* object = isFilterEnabled() ? filter() : nullptr;
    for (const auto& child : tasks->tasksContainer()->fastEnumerator()) {
        const auto* task = dynamic_cast<const KTTask*>(child.get());
        if (!task || !task->isSyncingWithPomodoro()) continue;
        const auto found = byTask.find(task);
        if (found == byTask.end()) continue;
        if (object && !task->isMatchingFilter(*object)) continue;
        withWork.push_back({std::static_pointer_cast<KTTask>(child), found->second});
    }
    return withWork;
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
    // Skipped work is in no task's own records: it is taken from the span's records.
    if (auto summed = summedTasks())
        return sumFromOnePass<std::int64_t>(*tasks, *summed, range, ZKTimerState::Skipped,
                                            [](const auto& sums) { return sums.count; });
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
    // The list's rule (the sum over every task of the container, in order).
    const auto byTask = ReportRecords::workByTaskIn(*tasks, range.startTimeStamp(), range.endTimeStamp(),
                                                     ZKTimerState::Completed);
    double work = 0;
    if (byTask.empty()) return work;
    for (const auto& child : tasks->tasksContainer()->fastEnumerator())
        if (const auto found = byTask.find(dynamic_cast<const KTTask*>(child.get())); found != byTask.end())
            work += found->second.work;
    return work;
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
