/*
 * Answers the reports' questions about tasks and work in a span of time, narrowed to a chosen task
 * or to the tasks passing the tag filter. The counting methods ask summedTasks whose work matters:
 * given tasks are added up through sumOver, and no answer hands the question to the whole list or
 * its work by task. Two kinds of result are kept between calls, the filtered tasks and the work by
 * task of a span, both filled from const methods and checked against change counts before reuse. A
 * reference to either holds only until the next rebuild, and allTasks_->passing may be read only
 * after allTasksArray has run with a list present.
 */
#include "reports/data/KTFilteredTaskContainer.h"

#include "reports/data/ReportRecords.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>

namespace {

// The tasks' sums out of the span's work by task, added up in the tasks' order.
template <class Value, class Pick>
Value sumOf(const ReportRecords::SumsByTask& byTask, const KTFilteredTaskContainer::TasksArray& tasks, Pick pick) {
    Value total{};
    // A span without work ends here, without a lookup for each of possibly thousands of tasks.
    if (byTask.empty()) return total;
    for (const auto& task : tasks)
        if (const auto found = byTask.find(task.get()); found != byTask.end()) total += Value(pick(found->second));
    return total;
}

// Whether the kept reference names this very item (or, for none, was never set).
bool namesItem(const std::weak_ptr<const ZKTreeItem>& kept, const ZKTreeItem* item) {
    // A freed item locks to null, so it cannot match a live item that now sits at the same
    // address.
    if (item) return kept.lock().get() == item;
    const std::weak_ptr<const ZKTreeItem> none;
    // A reference that was never set and one whose item was freed both lock to null; only the
    // owner order tells them apart. Without this, an answer built with a filter that has since
    // been freed would pass for one built with no filter.
    return !kept.owner_before(none) && !none.owner_before(kept);
}

// A completed task's time counts from here; earlier ones are unset or damaged.
constexpr double kFirstRealCompletionTime = 100;

} // namespace

// With no data source there is no chosen task, list or filter, and the questions below then give
// zeros and empty arrays.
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
    // Asks the data source a second time, so it must give the same non-null filter that
    // isFilterEnabled has just seen.
    const HVFilterObject& object = *filter();
    TasksArray matching;
    for (const auto& task : tasks)
        if (task->isMatchingFilter(object)) matching.push_back(task);
    return matching;
}

const KTFilteredTaskContainer::TasksArray& KTFilteredTaskContainer::allTasksArray() const {
    // Gives the returned reference something lasting to point to when there is no list.
    static const TasksArray none;
    KTTasksList* tasks = list();
    if (!tasks || !tasks->tasksContainer()) return none;
    KTTasksContainer& container = *tasks->tasksContainer();
    const HVFilterObject* object = filter();
    // The number of the current minute: 125 s gives 2, as does any moment from 120 up to 180, so
    // calls within one minute can share an answer.
    const double minute = std::floor(ZKDate::date() / 60);
    if (allTasks_ && namesItem(allTasks_->tasks, &container) && namesItem(allTasks_->filter, object) &&
        allTasks_->tasksChangeCount == container.changeCount() && allTasks_->filterChanges == filterChanges_ &&
        allTasks_->minute == minute)
        return allTasks_->array;
    // The whole record is replaced at once, so the array and the keys it was built from cannot
    // drift apart. References returned earlier stop being valid here.
    allTasks_ = AllTasks{container.weak_from_this(),
                         object ? object->weak_from_this() : std::weak_ptr<const ZKTreeItem>(),
                         container.changeCount(), filterChanges_, minute,
                         filterTasksArray(container.allTasksArray()), {}};
    // The set is filled only while the filter is enabled; otherwise it stays empty, which means
    // "not recorded" and not "nothing passes".
    if (isFilterEnabled())
        for (const auto& task : allTasks_->array) allTasks_->passing.insert(task.get());
    return allTasks_->array;
}

KTFilteredTaskContainer::TasksArray KTFilteredTaskContainer::passingOf(TasksArray tasks) const {
    if (!isFilterEnabled()) return tasks;
    // Called for its effect: it brings allTasks_ up to date before the next line reads it. It
    // returns early when the list has no tasks container, so passingOf needs a list that has one.
    allTasksArray();
    std::erase_if(tasks, [&](const auto& task) { return !allTasks_->passing.count(task.get()); });
    return tasks;
}

const ReportRecords::SumsByTask& KTFilteredTaskContainer::workIn(KTTasksList& list, const ZKTimeInterval& range,
                                                                  std::int64_t state) const {
    const KTTasksContainer& tasks = *list.tasksContainer();
    const KTPomodorosContainer& records = *list.pomodorosContainer();
    const double start = range.startTimeStamp(), end = range.endTimeStamp();
    // Each of the two states has its own slot, so asking for completed and skipped work of one
    // span in turn does not push either out. The slot does not record its state, so Completed and
    // Skipped are the two values to pass here.
    std::optional<Work>& work = state == ZKTimerState::Completed ? completedWork_ : skippedWork_;
    // The bounds must be equal exactly: a span that ends at a later "now" is a different span and
    // is summed again.
    if (work && namesItem(work->tasks, &tasks) && namesItem(work->records, &records) &&
        work->tasksChangeCount == tasks.changeCount() && work->recordsChangeCount == records.changeCount() &&
        work->start == start && work->end == end)
        return work->byTask;
    work = Work{tasks.weak_from_this(), records.weak_from_this(), tasks.changeCount(), records.changeCount(),
                start, end, ReportRecords::workByTaskIn(list, start, end, state)};
    return work->byTask;
}

// The caller's pick names the field to add up and Value the type to add in; each task's figure is
// converted to Value before the addition.
template <class Value, class Pick>
Value KTFilteredTaskContainer::sumOver(KTTasksList& list, const TasksArray& tasks, const ZKTimeInterval& range,
                                       std::int64_t state, Pick pick) const {
    // One task's completed work from its own records by binary search.
    if (tasks.size() == 1 && state == ZKTimerState::Completed)
        return Value(pick(ReportRecords::completedIn(ReportRecords::ofTask(list, *tasks.front()),
                                                     range.startTimeStamp(), range.endTimeStamp())));
    return sumOf<Value>(workIn(list, range, state), tasks, pick);
}

// An empty array and no array mean different things: a filter that nothing passes gives an empty
// array, which sums to 0, while nullopt sends the caller to the whole list. The chosen task goes
// before the filter, so it counts even if the filter would leave it out.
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
        // The chosen task is returned even when its sums over the span are zero, unlike the tasks
        // of the list below, which need an entry in byTask.
        return {{task, ReportRecords::completedIn(ReportRecords::ofTask(*tasks, *task), range.startTimeStamp(),
                                                  range.endTimeStamp())}};
    }
    if (!tasks) return {};
    // The list's rule (counted tasks with work in the span), from the span's work by task.
    const auto& byTask = workIn(*tasks, range, ZKTimerState::Completed);
    std::vector<TaskWork> withWork;
    if (byTask.empty()) return withWork;
    const bool filtered = isFilterEnabled();
    // Brings the passing set up to date once, before the loop reads it directly.
    if (filtered) allTasksArray();
    for (const auto& child : tasks->tasksContainer()->fastEnumerator()) {
        const auto* task = dynamic_cast<const KTTask*>(child.get());
        if (!task || !task->isSyncingWithPomodoro()) continue;
        const auto found = byTask.find(task);
        if (found == byTask.end()) continue;
        if (filtered && !allTasks_->passing.count(task)) continue;
        // The dynamic_cast above has proved the type, so the static cast only carries the shared
        // ownership over to the result.
        withWork.push_back({std::static_pointer_cast<KTTask>(child), found->second});
    }
    return withWork;
}

KTFilteredTaskContainer::TasksArray
KTFilteredTaskContainer::tasksArrayCompletedInTimeInterval(const ZKTimeInterval& range) const {
    // Completion state 3 is the one taken as completed, here and in totalTimeInterval.
    if (auto task = selectTask()) return task->completionState() == 3 ? TasksArray{task} : TasksArray{};
    KTTasksList* tasks = list();
    return tasks ? passingOf(tasks->tasksArrayCompletedInTimeInterval(range)) : TasksArray{};
}

std::uint64_t KTFilteredTaskContainer::completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks())
        return sumOver<std::uint64_t>(*tasks, *summed, range, ZKTimerState::Completed,
                                      [](const auto& sums) { return sums.count; });
    return tasks->completedPomodorosCountInTimeInterval(range);
}

std::int64_t KTFilteredTaskContainer::skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    // Skipped work is in no task's own records: it is taken from the span's records.
    if (auto summed = summedTasks())
        return sumOver<std::int64_t>(*tasks, *summed, range, ZKTimerState::Skipped,
                                     [](const auto& sums) { return sums.count; });
    return tasks->skipedPomodorosCountInTimeInterval(range);
}

std::int64_t
KTFilteredTaskContainer::completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks())
        return sumOver<std::int64_t>(*tasks, *summed, range, ZKTimerState::Completed,
                                     [](const auto& sums) { return sums.seconds; });
    return tasks->completedPomodorosDurationInTimeInterval(range);
}

double KTFilteredTaskContainer::workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const {
    KTTasksList* tasks = list();
    if (!tasks) return 0;
    if (auto summed = summedTasks())
        return sumOver<double>(*tasks, *summed, range, ZKTimerState::Completed,
                               [](const auto& sums) { return sums.work; });
    // The list's rule (the sum over every task of the container, in order).
    const auto& byTask = workIn(*tasks, range, ZKTimerState::Completed);
    double work = 0;
    if (byTask.empty()) return work;
    // Walking the container and not byTask fixes the order of the floating-point additions and
    // leaves out work whose task is no longer in the container.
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
    // The union of the tasks' spans, each as its totalTimeInterval gives it, from its own records
    // read in place: thousands of tasks each copying its records and asking the calendar for today
    // held a refresh of "All data" for tens of milliseconds.
    const double today = records->startTimeStamp(), now = records->endTimeStamp();
    // From today-to-now the bounds can only widen: with today at 900, now at 1000 and a task
    // reaching back to 300, the result is 300 to 1000.
    double start = today, end = now;
    if (tasks)
        for (const auto& task : *summed) {
            double taskStart = today, taskEnd = now;
            ReportRecords::widenBy(ReportRecords::ofTask(*tasks, *task), taskStart, taskEnd);
            start = std::min(start, taskStart);
            end = std::max(end, taskEnd);
        }
    records->setStartTimeStamp(start);
    records->setEndTimeStamp(end);
    auto completions = ZKTimeInterval::clearTimeInterval();
    // The first real completion replaces the bounds clearTimeInterval gave; without the flag, the
    // span would always take in today as well.
    bool first = true;
    for (const auto& task : *summed) {
        const double time = task->completionTime();
        // Written as a negated comparison so that a NaN time is skipped too.
        if (task->completionState() != 3 || !(time > kFirstRealCompletionTime)) continue;
        if (first) {
            completions->setEndTimeStamp(time);
            completions->setStartTimeStamp(time);
            first = false;
        }
        // A later completion outside the bounds moves them a second past itself: times 500, 400
        // and 700 give 500 to 500, then 399 to 500, then 399 to 701.
        if (time < completions->startTimeStamp()) completions->setStartTimeStamp(time - 1);
        if (time > completions->endTimeStamp()) completions->setEndTimeStamp(time + 1);
    }
    return ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(*records, *completions);
}
