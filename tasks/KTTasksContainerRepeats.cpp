/*
 * Keeps chains of repeating tasks, in which nextRepeatTaskID links a task to its next occurrence,
 * and decides when tasks become urgent. An edit to a task can create, update or delete the next
 * occurrence, but one that is no longer hidden before its due date is left as it is. While an edit
 * is copied, copyingEditFrom_ holds the tasks it came from, which ends the copying when links form
 * a cycle. Creation, selection and the report of urgent moves can run later on the main scheduler,
 * so those callbacks hold weak references and check the state again.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ZKFunctions.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/KTTasksContainer.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

template <std::size_t N> bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Changes that may make or delete the next occurrence.
constexpr std::array<std::string_view, 8> kRepeatRuleKeys = {
    "repeatType",    "repeatInterval", "repeatIntervalUnits", "repeatDaysOfWeek",
    "endRepeatDate", "dueDate",        "allDayTask",          "completionState"};
// Changes that belong to one occurrence and are never copied into the next.
constexpr std::array<std::string_view, 6> kOwnKeys = {
    "ID", "nextRepeatTaskID", "ignoreCreationApproach", "completionState", "completionTime", "calendarID"};
// Changes after which the next occurrence's due date (and urgency) is computed again.
constexpr std::array<std::string_view, 13> kNextDueDateKeys = {"repeatType",
                                                               "repeatInterval",
                                                               "repeatIntervalUnits",
                                                               "repeatDaysOfWeek",
                                                               "creationApproach",
                                                               "creationInterval",
                                                               "creationIntervalUnits",
                                                               "endRepeatDate",
                                                               "dueDate",
                                                               "moveToUrgentTimeinterval",
                                                               "moveToUrgentOnCompletionTaskID",
                                                               "isUrgent",
                                                               "allDayTask"};

// Marks a task as the source of an edit being copied along its chain while the edit runs.
class CopyingEditFrom {
  public:
    // Remembers whether this guard made the entry. If the task was already marked, the outer guard
    // owns the mark, and the inner one must not remove it while the outer edit still runs.
    CopyingEditFrom(std::unordered_set<const KTTask*>& sources, const KTTask& task)
        : sources_(sources), task_(&task), inserted_(sources.insert(&task).second) {}
    ~CopyingEditFrom() {
        if (inserted_) sources_.erase(task_);
    }
    // A copy would erase the same mark a second time, possibly while another guard still relies on
    // it.
    CopyingEditFrom(const CopyingEditFrom&) = delete;
    CopyingEditFrom& operator=(const CopyingEditFrom&) = delete;

  private:
    std::unordered_set<const KTTask*>& sources_;
    const KTTask* task_;
    bool inserted_;
};

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

} // namespace

// ---- Following edits --------------------------------------------------------------------------------

void KTTasksContainer::updateNextRepeatingTaskForTaskKeyOldValueNewValue(KTTask& task, const std::string& key,
                                                                         const Value& oldValue,
                                                                         const Value& newValue) {
    if (key.empty()) return;
    // A task seen once stays visible, even when its due date moves later.
    const double dueDate = key == "dueDate" ? oldValue.toDouble() : task.dueDate();
    // For a due date edit the old date is tested, because the question is whether the task was
    // visible before the change. Testing the new, later date would hide a task the user has
    // already seen.
    if (!task.ignoreCreationApproach() && !task.stillHiddenBeforeDueDate(dueDate)) {
        task.setIgnoreCreationApproach(true);
        if (!nothingKeptReads(key, newValue)) clearCache();
    }
    // When creation has been started there is nothing left to copy: the new occurrence is made
    // from the task as it stands then, with this edit in it.
    if (isOneOf(key, kRepeatRuleKeys) && createOrDeleteNextRepeatTaskForTask(task)) return;
    const std::shared_ptr<KTTask> next = nextRepeatTaskForTask(task);
    if (!next) return;
    // Completing a task whose next occurrence already exists moves the selection on to that
    // occurrence.
    if (key == "completionState" && task.isCompleted()) selectTaskWithID(next->ID());
    if (!next->stillHiddenBeforeDueDate() || isOneOf(key, kOwnKeys)) return;

    // Must be in place before the next task is changed, since that change can lead back here with
    // the next task as the source.
    const CopyingEditFrom copying(copyingEditFrom_, task);
    // The due date and urgency are not copied as they are: the next occurrence has a later date of
    // its own, and both values are worked out below. For other keys, a value that setValueForKey
    // turns down ends the update.
    if (key != "dueDate" && key != "isUrgent" && !next->setValueForKey(newValue, key)) return;
    if (!isOneOf(key, kNextDueDateKeys)) return;
    // Having no next due date means that the series has ended, so the waiting occurrence is
    // removed if it is still hidden. Otherwise urgency follows from the time left: with an
    // interval of 100, a date 80 ahead is urgent and one 300 ahead is not.
    if (const std::optional<double> due = task.calculateNextDueDate()) {
        next->setDueDate(*due);
        if (next->isMoveToUrgentTimeIntervalEnabled() && !task.isInbox())
            next->setIsUrgent(*due - ZKDate::date() <= task.moveToUrgentTimeinterval());
        clearCache();
    } else {
        deleteNextTaskIfHidden(task);
    }
}

void KTTasksContainer::updateNextRepeatingTaskForTaskItemEvent(KTTask& task, const ZKTreeItem& item,
                                                               ZKTreeItemEventType type) {
    // Only links to tags are copied along the chain; events from other items end here.
    const auto* link = dynamic_cast<const HVLinkForTag*>(&item);
    if (!link) return;
    const std::shared_ptr<KTTask> next = nextRepeatTaskForTask(task);
    if (!next || !next->stillHiddenBeforeDueDate() || !hasText(link->tagID()) || !tagsContainer_) return;
    // The tag is passed on by title, as addTag and removeTagByName take titles, so a link whose
    // tag has no title is skipped.
    const std::optional<std::string> title = tagsContainer_->titleOfTagWithID(*link->tagID());
    if (!hasText(title)) return;
    const CopyingEditFrom copying(copyingEditFrom_, task);
    if (type == ZKTreeItemEventType::ChildAdded)
        next->addTag(*title);
    else if (type == ZKTreeItemEventType::ChildDeleted)
        next->removeTagByName(*title);
}

// ---- The chain ----------------------------------------------------------------------------------------

std::shared_ptr<KTTask> KTTasksContainer::linkedNextTask(const KTTask& task) const {
    // Its own id names no next occurrence, also when a twin with that id would answer the lookup.
    if (!hasText(task.nextRepeatTaskID()) || *task.nextRepeatTaskID() == task.ID()) return nullptr;
    return taskByID(*task.nextRepeatTaskID());
}

// Unlike linkedNextTask, this hides tasks that an edit is being copied from. If A links to B and B
// back to A, an edit of A marks A and reaches B; B's next task is then null and the copying stops.
std::shared_ptr<KTTask> KTTasksContainer::nextRepeatTaskForTask(const KTTask& task) const {
    auto next = linkedNextTask(task);
    return next && copyingEditFrom_.count(next.get()) ? nullptr : next;
}

// Returns true only if creation was called for, which tells the caller to stop. After a deletion
// it returns false, and the caller then finds no next task.
bool KTTasksContainer::createOrDeleteNextRepeatTaskForTask(KTTask& task) {
    const bool wanted = task.shouldHaveNextRepeatTask(false);
    const bool has = taskHasNextRepeatTask(task);
    if (wanted && !has) {
        createRecurrenceTaskIfNeeded(task);
        return true;
    }
    if (!wanted && has) deleteNextTaskIfHidden(task);
    return false;
}

void KTTasksContainer::deleteNextTaskIfHidden(KTTask& task) {
    if (!hasText(task.nextRepeatTaskID())) return;
    const std::shared_ptr<KTTask> next = linkedNextTask(task);
    if (!next) {
        // The id leads to no usable task, so it is dropped; the task can then get a new occurrence
        // later.
        task.setNextRepeatTaskID(std::nullopt);
        return;
    }
    // The task an edit comes from is never deleted by that edit going round a cycle.
    if (copyingEditFrom_.count(next.get()) || !next->stillHiddenBeforeDueDate()) return;
    deleteChildsArray({next});
    task.setNextRepeatTaskID(std::nullopt);
    clearCache();
}

// ---- Making the next occurrence -----------------------------------------------------------------------

void KTTasksContainer::createRecurrenceTaskIfNeeded(KTTask& task) {
    // Tasks that are not in this container get no occurrence. The shared pointer is also what the
    // delayed callback needs for its weak reference.
    const std::shared_ptr<KTTask> own = ownTask(task);
    if (!own) return;
    if (own->skipNextTaskCreationDelay()) {
        makeNextOccurrence(own);
        return;
    }
    std::weak_ptr<ZKTreeItem> weakSelf = weak_from_this();
    std::weak_ptr<KTTask> weakTask = own;
    Scheduler::main().postDelayed(nextTaskCreationDelay, [weakSelf, weakTask] {
        auto self = std::static_pointer_cast<KTTasksContainer>(weakSelf.lock());
        auto task = weakTask.lock();
        // During the delay the task may have been deleted or moved to another parent, and then no
        // occurrence is made here.
        if (self && task && task->parent() == self.get()) self->makeNextOccurrence(task);
    });
}

void KTTasksContainer::makeNextOccurrence(const std::shared_ptr<KTTask>& task) {
    // Several completions within the delay make one occurrence; a reopened task makes none.
    if (!task->shouldHaveNextRepeatTask(false) || taskHasNextRepeatTask(*task)) return;
    const std::optional<double> due = task->calculateNextDueDate();
    if (!due) return;
    // The copy carries over the task's values, so those that belong to the old occurrence are
    // reset next. The new IDs must be in place before the link to the copy is stored further down.
    auto copy = std::static_pointer_cast<KTTask>(task->copyDeep(true));
    copy->fixIDsDeep(true);
    copy->setNextRepeatTaskID(std::nullopt);
    copy->setIgnoreCreationApproach(false);
    // Must come before the urgency update, which returns early for completed tasks. The source is
    // often completed, and the copy would otherwise keep that state.
    copy->setCompletionState(0);
    copy->setCalendarID(std::string());
    copy->setDueDate(*due);
    copy->updateCreationTime();
    // Needs to precede the urgency update, which reads the trigger link as well as the due date.
    // An old, completed trigger would make the new occurrence urgent at once.
    relinkMoveToUrgentTriggerTask(*copy);
    updateUrgentStateForTaskNotify(*copy, false);
    // Right below the task, also when the filter hides it.
    const std::size_t position = totalPositionOf(task.get());
    // With 5 children, a task at 2 puts the copy at 3, and a task at 4 puts it at 5, the end.
    addChild(copy, position == ZKNotFound ? totalChildsCount() : std::min(position + 1, totalChildsCount()));
    task->setNextRepeatTaskID(copy->ID());
    clearCache();
    // Comes last because selectTaskWithID does nothing for an id it cannot find among the tasks.
    selectTaskWithID(copy->ID());
}

void KTTasksContainer::selectTaskWithID(const std::string& id) {
    if (!taskByID(id)) return;
    std::weak_ptr<ZKTreeItem> weakSelf = weak_from_this();
    // Posted rather than sent directly, so the current change finishes first. The task is looked
    // up again because it may be gone by then, and its type is read at that moment.
    Scheduler::main().post([weakSelf, id] {
        auto self = std::static_pointer_cast<KTTasksContainer>(weakSelf.lock());
        const auto task = self ? self->taskByID(id) : nullptr;
        if (!task) return;
        NotificationCenter::defaultCenter().post(
            selectTaskNotification, self.get(),
            Value::Dictionary{{"taskID", id}, {"taskType", task->type()}});
    });
}

// ---- Moves to urgent ----------------------------------------------------------------------------------

KTTasksContainer::TasksArray
KTTasksContainer::tasksToMoveToUrgentForTriggerTask(const KTTask& trigger) const {
    // Finds tasks that wait for this trigger and can still become urgent: completed, inbox and
    // already urgent tasks are left out.
    return tasksMatching([&](const KTTask& task) {
        const auto& waitsFor = task.moveToUrgentOnCompletionTaskID();
        return hasText(waitsFor) && stringsEqual(*waitsFor, trigger.ID(), true) && !task.isCompleted() &&
               !task.isInbox() && !task.isUrgent();
    });
}

void KTTasksContainer::moveToUrgentRelatedTasks(const KTTask& trigger) {
    if (!trigger.isCompleted()) return;
    // The list is complete before the first move, so changes to urgency made by the loop do not
    // affect which tasks are visited.
    for (const auto& task : tasksToMoveToUrgentForTriggerTask(trigger))
        task->moveToUrgent();
}

// A trigger task takes precedence over the time interval: while it exists, its completion alone
// decides. Only when it cannot be found is the link dropped and the interval used. With notify
// set, a task that is due to become urgent goes through moveToUrgent; in other cases the flag is
// set directly, which can also clear it.
void KTTasksContainer::updateUrgentStateForTaskNotify(KTTask& task, bool notify) {
    if (task.isInbox() || task.isCompleted()) return;
    if (hasText(task.moveToUrgentOnCompletionTaskID())) {
        if (const auto trigger = taskByID(*task.moveToUrgentOnCompletionTaskID())) {
            const bool done = trigger->isCompleted();
            if (notify && done)
                task.moveToUrgent();
            else
                task.setIsUrgent(done);
            return;
        }
        task.setMoveToUrgentOnCompletionTaskID(std::nullopt);
    }
    if (task.isMoveToUrgentTimeIntervalEnabled() && task.dueDate() > 0) {
        // With a due date of 1000 and an interval of 200, the task is urgent at 801 and not at
        // 750. A due date of 0 or less leaves urgency unchanged.
        const bool soon = ZKDate::date() > task.dueDate() - task.moveToUrgentTimeinterval();
        if (notify && soon)
            task.moveToUrgent();
        else
            task.setIsUrgent(soon);
    }
}

// Follows the trigger's own chain to its last occurrence, so that a new repeat waits for the
// current one and not for one long done. With T1 linked to T2 and T2 to T3, a link to T1 becomes a
// link to T3.
void KTTasksContainer::relinkMoveToUrgentTriggerTask(KTTask& task) {
    if (!hasText(task.moveToUrgentOnCompletionTaskID())) return;
    std::shared_ptr<KTTask> newest = taskByID(*task.moveToUrgentOnCompletionTaskID());
    if (!newest) {
        task.setMoveToUrgentOnCompletionTaskID(std::nullopt);
        return;
    }
    // Remembers the tasks visited, so a chain that loops back ends the walk instead of running
    // forever.
    std::unordered_set<const KTTask*> met{newest.get()};
    for (auto next = linkedNextTask(*newest); next && met.insert(next.get()).second;
         next = linkedNextTask(*newest))
        newest = next;
    // A completed last occurrence leaves nothing to wait for, so the link is cleared and urgency
    // can follow the time interval.
    task.setMoveToUrgentOnCompletionTaskID(newest->isCompleted() ? std::nullopt
                                                                 : std::optional(newest->ID()));
}

void KTTasksContainer::taskWasAutomaticallyMovedToUrgent(KTTask& task) {
    // Moved again before the report: named once.
    const bool listed = std::any_of(automaticallyMovedToUrgentTasksArray_.begin(),
                                    automaticallyMovedToUrgentTasksArray_.end(),
                                    [&](const auto& moved) { return moved.lock().get() == &task; });
    if (!listed)
        automaticallyMovedToUrgentTasksArray_.push_back(
            std::static_pointer_cast<KTTask>(task.shared_from_this()));
    // Each move restarts the delay, so a run of moves close together ends in one report after the
    // last of them.
    pendingMovedToUrgentReport_.cancel();
    std::weak_ptr<ZKTreeItem> weakSelf = weak_from_this();
    pendingMovedToUrgentReport_ = Scheduler::main().postDelayed(movedToUrgentReportDelay, [weakSelf] {
        if (auto self = std::static_pointer_cast<KTTasksContainer>(weakSelf.lock()))
            self->sendMovedToUrgentTasksList();
    });
}

void KTTasksContainer::sendMovedToUrgentTasksList() {
    TasksArray tasks;
    // Tasks that were deleted or left this container since their move are not reported.
    for (const auto& moved : automaticallyMovedToUrgentTasksArray_)
        if (auto task = moved.lock(); task && task->parent() == this) tasks.push_back(task);
    // Emptied before the delegate is called, so a move made during that call goes into the next
    // report. The list is emptied even when there is no delegate.
    automaticallyMovedToUrgentTasksArray_.clear();
    if (KTTasksContainerDelegate* target = delegate(); target && !tasks.empty())
        target->taskContainerTasksArrayWasAutomaticallyMovedToUrgent(*this, tasks);
}
