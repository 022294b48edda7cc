/*
 * Adds, removes and moves groups of tasks in the list's container, with one batch call for each
 * deletion or insertion. Removal has a fixed order: repeat chains are closed over the leaving
 * tasks, urgent links to them are cleared, and only then are the children deleted, because the
 * earlier steps still look tasks up in the container. A move picks an anchor that stays in place,
 * takes the tasks out and puts them back at consecutive positions counted from it. A move to a
 * type first passes a check that can refuse the drop, and sets the type while the tasks are out.
 */
#include "model/ZKFilterProtocol.h"
#include "platform/foundation/ZKLog.h"
#include "tasks/KTTasksList.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

ZKTreeItemArray asItems(const KTTasksList::TasksArray& tasks) {
    return ZKTreeItemArray(tasks.begin(), tasks.end());
}

bool contains(const KTTasksList::TasksArray& tasks, const ZKTreeItem* item) {
    return std::any_of(tasks.begin(), tasks.end(), [item](const auto& task) { return task.get() == item; });
}

} // namespace

// ---- Adding and removing ------------------------------------------------------------------------------

void KTTasksList::addTasksArrayIndexesArray(const TasksArray& tasks,
                                            const std::vector<std::size_t>& positions) {
    tasksContainer_->addChildsArrayAtIndexesArray(asItems(tasks), positions);
}

void KTTasksList::addTasksArrayAfterTaskWithID(const TasksArray& tasks, const std::string& id) {
    tasksContainer_->addChildsArrayAfterItemWithID(asItems(tasks), id);
}

void KTTasksList::removeTasksArray(const TasksArray& tasks) {
    // A task that is not a child (a copy with a child's id) stays out of it: the links of the
    // tasks that remain must not be cut for it.
    TasksArray children;
    for (const auto& task : tasks)
        if (task && task->parent() == tasksContainer_.get()) children.push_back(task);
    if (children.empty()) return;
    relinkRepeatingTasksBeforeDelete(children);
    removeMoveToUrgentReferencesToTasks(children);
    tasksContainer_->deleteChildsArray(asItems(children));
}

void KTTasksList::removeTasksArrayByIDs(const IDsArray& ids) {
    if (ids.empty()) return;
    relinkRepeatingTasksBeforeDeleteWithIDs(ids);
    // Works on the ids as given, so a link to an id that has no task is cleared as well.
    removeMoveToUrgentReferencesToTasksWithIDs(ids);
    tasksContainer_->deleteChildsByIDSArray(ids);
}

// ---- Repeat chains and urgent links -------------------------------------------------------------------

void KTTasksList::relinkRepeatingTasksBeforeDelete(const TasksArray& tasks) {
    for (const auto& task : tasks)
        if (task) relinkRepeatingTaskBeforeDelete(*task);
}

void KTTasksList::relinkRepeatingTasksBeforeDeleteWithIDs(const IDsArray& ids) {
    TasksArray tasks;
    for (const auto& id : ids)
        if (auto task = taskByID(id)) tasks.push_back(std::move(task));
    relinkRepeatingTasksBeforeDelete(tasks);
}

// Closes the chain around one task. Deleting B from A -> B -> C makes A point to C and clears B's
// own link. If B and C both leave A -> B -> C -> D, the two calls give A -> C and then A -> D, so
// a batch can be handled one task at a time.
void KTTasksList::relinkRepeatingTaskBeforeDelete(KTTask& task) {
    const std::shared_ptr<KTTask> previous = taskWithNextRepeatTaskID(task.ID());
    if (!previous) return;
    // In a damaged chain (A -> B -> A) the occurrence after the task is the one before it: closing
    // over the task would make it its own next occurrence.
    if (const auto next = tasksContainer_->linkedNextTask(task); next && next != previous) {
        previous->setNextRepeatTaskID(next->ID());
        task.setNextRepeatTaskID(std::nullopt);
        return;
    }
    // Unlinked first, so that ending the repeat finds no occurrence to delete.
    previous->setNextRepeatTaskID(std::nullopt);
    if (previous->repeatType() != 5) previous->stopRepeating();
}

std::shared_ptr<KTTask> KTTasksList::taskWithNextRepeatTaskID(const std::string& id) const {
    // Without this, an empty id would match a task whose stored link is an empty string.
    if (id.empty()) return nullptr;
    for (const auto& child : tasksContainer_->fastEnumerator()) {
        auto task = std::dynamic_pointer_cast<KTTask>(child);
        // The first test skips a task that links to itself, which would otherwise be returned as
        // its own predecessor.
        if (task && task->ID() != id && task->nextRepeatTaskID() == id) return task;
    }
    return nullptr;
}

void KTTasksList::removeMoveToUrgentReferencesToTasks(const TasksArray& tasks) {
    IDsArray ids;
    for (const auto& task : tasks)
        if (task && !task->ID().empty()) ids.push_back(task->ID());
    removeMoveToUrgentReferencesToTasksWithIDs(ids);
}

void KTTasksList::removeMoveToUrgentReferencesToTasksWithIDs(const IDsArray& ids) {
    // With a set, one pass over the children is enough however many ids are given.
    const std::unordered_set<std::string> removed(ids.begin(), ids.end());
    for (const auto& child : tasksContainer_->childItems())
        if (auto* task = dynamic_cast<KTTask*>(child.get());
            task && hasText(task->moveToUrgentOnCompletionTaskID()) &&
            removed.count(*task->moveToUrgentOnCompletionTaskID()))
            task->setMoveToUrgentOnCompletionTaskID(std::nullopt);
}

// ---- Moving -------------------------------------------------------------------------------------------

KTTasksList::TasksArray KTTasksList::childTasksWithIDs(const IDsArray& ids) const {
    TasksArray tasks;
    // An id given twice must yield one task, or reinsertTasks would insert it twice. The result
    // follows the order of the ids, not of the list, and a move writes the tasks back in that
    // order.
    std::unordered_set<const KTTask*> met;
    for (const auto& id : ids)
        if (auto task = std::dynamic_pointer_cast<KTTask>(tasksContainer_->childWithId(id, false));
            task && met.insert(task.get()).second)
            tasks.push_back(std::move(task));
    return tasks;
}

// Finds a child that survives the deletion, so a position can be counted from it: the item itself
// if it stays, else the nearest visible sibling before it that stays. In A B C D with B and C
// moving and C as the item, the search passes B and returns A. Null means the item is not in the
// container or nothing suitable precedes it; the callers then insert at 0.
const ZKTreeItem* KTTasksList::moveAnchor(const ZKTreeItem* item, const TasksArray& moved) const {
    const KTTasksContainer& container = *tasksContainer_;
    const std::size_t position = container.totalPositionOf(item);
    if (position == ZKNotFound) return nullptr;
    if (!contains(moved, item)) return item;
    for (std::size_t i = position; i-- > 0;) {
        const ZKTreeItem* sibling = container.totalChildAtIndex(i).get();
        if (container.indexOfChild(sibling) != ZKNotFound && !contains(moved, sibling)) return sibling;
    }
    return nullptr;
}

void KTTasksList::reinsertTasks(const TasksArray& tasks, const std::function<std::size_t()>& start,
                                const std::function<void(KTTask&)>& whileOut) {
    if (tasks.empty()) return;
    const ZKTreeItemArray items = asItems(tasks);
    tasksContainer_->deleteChildsArray(items);
    if (whileOut)
        for (const auto& task : tasks)
            whileOut(*task);
    // Asked only after the deletion, because taking tasks out shifts the rest. Moving A under C in
    // A B C D, C drops from position 2 to 1, so A goes in at 2 and the result is B C A D.
    const std::size_t first = start();
    std::vector<std::size_t> positions(tasks.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = first + i;
    tasksContainer_->addChildsArrayAtIndexesArray(items, positions);
}

void KTTasksList::moveTasksWithIDSArrayUnderItem(const IDsArray& ids, const ZKTreeItem* item) {
    const TasksArray tasks = childTasksWithIDs(ids);
    const ZKTreeItem* anchor = moveAnchor(item, tasks);
    reinsertTasks(tasks, [&] { return anchor ? tasksContainer_->totalPositionOf(anchor) + 1 : 0; });
}

void KTTasksList::moveTasksWithIDSArrayAboveItem(const IDsArray& ids, const ZKTreeItem* item) {
    const TasksArray tasks = childTasksWithIDs(ids);
    // Moving A above C in A B C puts A at C's new position, 1, giving B A C. If B and C move above
    // C, the anchor is A and they start at 0 + 1.
    const ZKTreeItem* anchor = moveAnchor(item, tasks);
    // Above the item itself; when it moves too, below the sibling that stands before it.
    const std::size_t below = anchor == item ? 0 : 1;
    reinsertTasks(tasks, [&] { return anchor ? tasksContainer_->totalPositionOf(anchor) + below : 0; });
}

void KTTasksList::moveTasksArrayToTypeUnderItemWithFilter(const IDsArray& ids, std::int64_t type,
                                                          const ZKTreeItem* item,
                                                          const ZKFilterProtocol& filter) {
    if (!canMoveTasksArrayToTypeUnderItemWithFilter(ids, type, item, filter)) {
        ZKLog::log("WARNING::Validation before drag does not work.");
        return;
    }
    const TasksArray tasks = childTasksWithIDs(ids);
    const ZKTreeItem* anchor = moveAnchor(item, tasks);
    reinsertTasks(
        tasks, [&] { return anchor ? tasksContainer_->totalPositionOf(anchor) + 1 : 0; },
        [type](KTTask& task) { task.setType(type); });
}

bool KTTasksList::canMoveTasksArrayToTypeUnderItemWithFilter(const IDsArray& ids, std::int64_t type,
                                                             const ZKTreeItem* item,
                                                             const ZKFilterProtocol& filter) const {
    // Only a drop on one of the moved tasks can be refused; the checks below decide whether it is.
    if (!item || std::find(ids.begin(), ids.end(), item->ID()) == ids.end()) return true;
    if (std::all_of(ids.begin(), ids.end(), [item](const std::string& id) { return id == item->ID(); }))
        return false;
    const KTTasksContainer& container = *tasksContainer_;
    // Visible indexes are used from here to the loop, while the sort below uses total positions,
    // which hidden children also have.
    const std::size_t visible = container.indexOfChild(item);
    if (visible == ZKNotFound) return true;

    TasksArray ofType = childTasksWithIDs(ids);
    std::erase_if(ofType, [type](const auto& task) { return task->type() != type; });
    std::sort(ofType.begin(), ofType.end(), [&container](const auto& a, const auto& b) {
        return container.totalPositionOf(a.get()) < container.totalPositionOf(b.get());
    });
    const auto self =
        std::find_if(ofType.begin(), ofType.end(), [item](const auto& t) { return t.get() == item; });
    // The moved task of the target type that follows the item in list order. It stays null if the
    // item has another type or is the last of them, and then the loop can end only at a matching
    // task or the end of the list.
    const KTTask* nextMoved = self != ofType.end() && self + 1 != ofType.end() ? (self + 1)->get() : nullptr;

    // Looks for a task passing the filter between the item and the next moved one. With B and D
    // dropped on B in A B C D, a matching C gives true; if C does not match, D is reached and the
    // drop is refused.
    for (std::size_t i = visible + 1; i < container.childsCount(); ++i) {
        const ZKTreeItemPtr sibling = container.childAtIndex(i);
        if (sibling.get() == nextMoved) return false;
        if (const auto* task = dynamic_cast<const KTTask*>(sibling.get());
            task && task->isMatchingFilter(filter))
            return true;
    }
    return false;
}
