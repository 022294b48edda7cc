/*
 * Derives the task lists from the children and keeps them, the selection, the filter and the
 * change counter in step as tasks change. Changes arrive through the tree-item hooks near the end,
 * which drop the cached lists through clearCache or only bump the counter; a dropped list is
 * rebuilt when next read. clearCache also reapplies the filter and corrects the selection, work
 * that performBatch puts off until the outermost batch ends. Tasks ask this container about tags,
 * which it answers from tagsContainer_, while matters of pomodoros go on to its own data source or
 * delegate. Much of the code guards against running in the middle of a load, when children, ids
 * and the default task may be incomplete.
 */
#include "tasks/KTTasksContainer.h"

#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/HVTag.h"
#include "util/ZKDate.h"

#include <algorithm>

namespace {

// Completion times below this count as none; the undated section takes those below kUndated.
constexpr double kFirstRealCompletionTime = 100;
constexpr double kUndatedCompletionTime = 10;

// Whether children share an id (or have none). Until the repeated ids are renewed the lookup may
// answer with a copy that loses its id, and the selection would be checked against it: the check
// waits for the renewal.
bool idsRepeat(const ZKTreeItem& container) {
    return !container.childsCollection().isIndexComplete();
}
} // namespace

// A key that is not in the set counts as read by the lists or reports. A new property therefore
// costs at most a needless rebuild until it is listed here, and never leaves a report stale.
bool KTTasksContainer::nothingKeptReads(std::string_view key, const Value& newValue) {
    static const std::unordered_set<std::string_view> keys = {
        "note", "isImportant", "isUrgent", "isInbox", "remindMeDate", "isSyncingWithReminders",
        "isSyncingWithCalendar", "calendarID", "moveToUrgentTimeinterval", "moveToUrgentOnCompletionTaskID",
        "workTypeID", "repeatType", "repeatInterval", "repeatIntervalUnits", "repeatDaysOfWeek", "endRepeatDate",
        "nextRepeatTaskID"};
    // Set, it is set on a task that shows (the first edit marks it seen): it shows on as it did.
    if (key == "ignoreCreationApproach") return newValue.toBool();
    return keys.count(key) != 0;
}

// The selection is persisted through the stored accessors, so what is saved is the raw id and not
// the default task's id that selectedTaskId() may answer in its place.
const ZKTreeItemClass& KTTasksContainer::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTTasksContainer>("KTTasksContainer", ZKTreeItem::treeItemClass())
            .key("selectedTaskId", &KTTasksContainer::storedSelectedTaskId,
                 &KTTasksContainer::setStoredSelectedTaskId)
            .key("tagsContainer", &KTTasksContainer::tagsContainer, &KTTasksContainer::setTagsContainer)
            .defaultId("KTTasksContainer")
            .alwaysGroup()
            .define();
    return c;
}

KTTasksContainer::KTTasksContainer(Creation c) : ZKTreeItem(c) {
    setNeedsReloading(false);
    auto other = create<KTDefaultTask>();
    other->setNeedsReloading(false);
    defaultTask_ = other;
    addChild(other);
    auto tags = create<HVTagsContainer>();
    tags->setEventsNotifier(this);
    tags->setNeedsReloading(false);
    setTagsContainer(std::move(tags));
    tagsContainer_->setOwnerObject(this);
}

KTTasksContainer::~KTTasksContainer() {
    // The filter object and the tags container are shared and may outlive this container, which
    // they were given by plain pointer, so those ties are cut here.
    pendingMovedToUrgentReport_.cancel();
    if (filterObject_) filterObject_->setEventsNotifier(nullptr);
    if (tagsContainer_) tagsContainer_->setDataSource(nullptr);
}

KTTasksContainerDataSource* KTTasksContainer::dataSource() const {
    // The parent is asked on each call, so the answer follows the container when it moves in the
    // tree. Without a parent the cast gives null and the source set by hand is used.
    if (auto* source = dynamic_cast<KTTasksContainerDataSource*>(parent())) return source;
    return dataSource_;
}

KTTasksContainerDelegate* KTTasksContainer::delegate() const {
    if (auto* target = dynamic_cast<KTTasksContainerDelegate*>(parent())) return target;
    return delegate_;
}

bool KTTasksContainer::shouldHideOther() const {
    KTTasksContainerDataSource* source = dataSource();
    // Without a data source the default task is shown.
    return source && source->tasksContainerShouldHideOther(*this);
}

// ---- Lists ----------------------------------------------------------------------------------------

KTTasksContainer::TasksArray
KTTasksContainer::tasksMatching(const std::function<bool(const KTTask&)>& keep) const {
    // Children are taken in their own order and those that are not tasks are skipped, so each list
    // built through here keeps the order of the children.
    TasksArray tasks;
    for (const auto& child : fastEnumerator())
        if (auto task = std::dynamic_pointer_cast<KTTask>(child); task && keep(*task)) tasks.push_back(task);
    return tasks;
}

KTTasksContainer::TasksArray KTTasksContainer::tasksWithState(std::int64_t state,
                                                              bool withHiddenItems) const {
    return tasksMatching([&](const KTTask& task) {
        if (task.completionState() != state) return false;
        return withHiddenItems || (!task.isHidden() && task.ID() != KTTask::defaultTaskID());
    });
}

KTTasksContainer::TasksArray KTTasksContainer::allActiveTasksArray() {
    if (!allActiveTasksArray_) {
        // The answer becomes part of the cached list. When the data source starts to answer
        // differently, clearCahedListsWithOther has to be called, or the old choice stays.
        const bool hideOther = shouldHideOther();
        allActiveTasksArray_ = tasksMatching([&](const KTTask& task) {
            if (task.completionState() != 0) return false;
            // Decided before the counted test, so the default task is in this list even when it is
            // not counted; isListed is stricter and asks that of it too.
            if (task.ID() == KTTask::defaultTaskID()) return !hideOther;
            return task.isSyncingWithPomodoro();
        });
    }
    return *allActiveTasksArray_;
}

bool KTTasksContainer::isListed(const KTTask& task, bool hideOther) {
    return task.completionState() == 0 && !task.isHidden() && task.isSyncingWithPomodoro() &&
           !(hideOther && task.ID() == KTTask::defaultTaskID());
}

KTTasksContainer::TasksArray KTTasksContainer::filteredActiveTasksArray() {
    // Nothing is cached here: the flags are tested again on each call. A task hidden since the
    // larger list was cached drops out at once, but one missing from that list cannot come in
    // until the cache is dropped.
    const bool hideOther = shouldHideOther();
    TasksArray tasks;
    for (const auto& task : allActiveTasksArray())
        if (isListed(*task, hideOther)) tasks.push_back(task);
    return tasks;
}

KTTasksContainer::TasksArray KTTasksContainer::allTasksArray() {
    if (!allTasksArray_)
        allTasksArray_ = tasksMatching([](const KTTask& task) { return task.isSyncingWithPomodoro(); });
    return *allTasksArray_;
}

KTTasksContainer::TasksArray KTTasksContainer::allTasksArrayWithoutOther() {
    if (!allTasksArrayWithoutOther_)
        allTasksArrayWithoutOther_ = tasksMatching([](const KTTask& task) { return !task.isDefaultTask(); });
    return *allTasksArrayWithoutOther_;
}

KTTasksContainer::TasksArray KTTasksContainer::tasksArrayInTimeInterval(const ZKTimeInterval& range) const {
    return tasksMatching([&](const KTTask& task) {
        return task.completedPomodorosCountInTimeInterval(range) != 0 && task.isSyncingWithPomodoro();
    });
}

KTTasksContainer::TasksArray KTTasksContainer::tasksArrayCompletedInTimeInterval(const ZKTimeInterval& range,
                                                                                 bool withHiddenItems) const {
    return tasksMatching([&](const KTTask& task) {
        return (withHiddenItems || !task.isHidden()) && task.completionState() == 3 &&
               range.startTimeStamp() < task.completionTime() &&
               task.completionTime() < range.endTimeStamp() && task.isSyncingWithPomodoro();
    });
}

ZKTimeIntervalPtr KTTasksContainer::totalTasksCompletionTimeInterval() const {
    ZKTimeIntervalPtr range = ZKTimeInterval::clearTimeInterval();
    bool first = true;
    for (const auto& child : fastEnumerator()) {
        auto* task = dynamic_cast<const KTTask*>(child.get());
        if (!task || task->completionState() != 3) continue;
        const double time = task->completionTime();
        // Written as a negated comparison so that a time that is not a number is skipped as well.
        if (!(time > kFirstRealCompletionTime)) continue;
        // From a cleared range that ends below them, the times 1000, 800 and 2000 give 799 to
        // 2001: the first sets the start, an earlier one moves the start to a second before
        // itself, and a later one moves the end to a second after itself. With no completed task
        // the cleared range is returned as it is.
        if (first) range->setStartTimeStamp(time);
        first = false;
        if (range->startTimeStamp() > time) range->setStartTimeStamp(time - 1);
        if (time > range->endTimeStamp()) range->setEndTimeStamp(time + 1);
    }
    return range;
}

KTTasksContainer::SectionsArray KTTasksContainer::completedTasksSectionsArray() {
    if (completedTasksSectionsArray_) return *completedTasksSectionsArray_;
    ZKTimeIntervalPtr span = totalTasksCompletionTimeInterval();
    // The days run up to now even when the last completion is older. Days without tasks cost
    // nothing later, since only filled buckets become sections.
    span->setEndTimeStamp(ZKDate::date());
    // Most recent first; each task lands in the one day that holds it strictly inside.
    std::vector<ZKTimeIntervalPtr> days = span->daysArray();
    std::vector<TasksArray> buckets(days.size());
    TasksArray undated;
    for (const auto& child : fastEnumerator()) {
        auto task = std::dynamic_pointer_cast<KTTask>(child);
        if (!task || task->completionState() != 3 || !task->isSyncingWithPomodoro()) continue;
        const double time = task->completionTime();
        // Tested before the hidden flag, so a task without a time stays listed even when it is
        // hidden.
        if (time < kUndatedCompletionTime) {
            undated.push_back(task);
            continue;
        }
        if (task->isHidden()) continue;
        // The days descend, so those starting at or after the time form a leading run, and a
        // binary search finds the first day that starts before it. With days starting at 300, 200
        // and 100 and a time of 250, the search passes 300 and stops at 200; as 250 is below that
        // day's end of 300, the task goes into bucket 1.
        auto day = std::partition_point(days.begin(), days.end(), [&](const ZKTimeIntervalPtr& d) {
            return d->startTimeStamp() >= time;
        });
        if (day != days.end() && time < (*day)->endTimeStamp())
            buckets[static_cast<std::size_t>(day - days.begin())].push_back(task);
    }
    SectionsArray sections;
    for (std::size_t i = 0; i < days.size(); ++i)
        if (!buckets[i].empty()) sections.push_back({days[i], std::move(buckets[i])});
    if (!undated.empty()) sections.push_back({nullptr, std::move(undated)});
    completedTasksSectionsArray_ = sections;
    return sections;
}

// ---- Cache control --------------------------------------------------------------------------------

void KTTasksContainer::clearCache() {
    // The lists are dropped and the counter is bumped even inside a batch, so a reader in the
    // middle of one gets no stale list. Only the filter and the selection wait.
    allTasksArray_.reset();
    allTasksArrayWithoutOther_.reset();
    allActiveTasksArray_.reset();
    completedTasksSectionsArray_.reset();
    tasksDidChange();
    // Re-filtering every task per change of a batch made a paste of n lines cost n^2.
    clearCacheDue_ = batchDepth_ > 0;
    if (clearCacheDue_) return;
    if (filterObject_) updateWithFilterObject(filterObject_.get());
    if (selectedTaskId_ && !idsRepeat(*this)) {
        // Only completion is checked here. keepSelectionOnlyIfActive makes the wider check that
        // the task is still active at all.
        auto selected = std::dynamic_pointer_cast<KTTask>(childWithId(*selectedTaskId_));
        if (selected && selected->completionState() == 3) setSelectedTaskId(KTTask::defaultTaskID());
    }
}

void KTTasksContainer::performBatch(const std::function<void()>& changes) {
    // Lowers the depth even when the changes throw. Otherwise the container would count as in a
    // batch from then on, and the filter would not be applied again.
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    };
    {
        ++batchDepth_;
        Depth guard{batchDepth_};
        changes();
    }
    // Read after the guard has run: a batch inside another sees 1 here and returns, and the outer
    // one sees 0 and goes on.
    if (batchDepth_ > 0) return;
    // The depth is 0 by now, so this call does the postponed work and also clears the flag. The
    // delegate is told after it, even when the batch changed nothing.
    if (clearCacheDue_) clearCache();
    if (KTTasksContainerDelegate* target = delegate()) target->taskContainerDidEndBatch(*this);
}

void KTTasksContainer::clearCahedListsWithOther() {
    allTasksArray_.reset();
    allTasksArrayWithoutOther_.reset();
    allActiveTasksArray_.reset();
    tasksDidChange();
    // Last, because it rebuilds the active list, which must be made with the data source's present
    // answer.
    updateSelectedTaskID();
}

// ---- Selection ------------------------------------------------------------------------------------

std::optional<std::string> KTTasksContainer::selectedTaskId() const {
    // With no children yet, or in the middle of a load, an id that matches nothing may still find
    // its task, so it is returned unchanged.
    if ((selectedTaskId_ && childWithId(*selectedTaskId_)) || totalChildsCount() == 0 || isLoading())
        return selectedTaskId_;
    return KTTask::defaultTaskID();
}

void KTTasksContainer::setStoredSelectedTaskId(std::optional<std::string> id) {
    storeProperty("selectedTaskId", selectedTaskId_, std::move(id));
}

void KTTasksContainer::setSelectedTaskId(std::optional<std::string> id) {
    if (id != selectedTaskId_) setStoredSelectedTaskId(std::move(id));
}

void KTTasksContainer::updateSelectedTaskID() {
    keepSelectionOnlyIfActive(selectedTaskId());
}

void KTTasksContainer::keepSelectionOnlyIfActive(const std::optional<std::string>& selected) {
    // A list cut down by a take-over would drop a selection the whole list keeps.
    if (isTakingOverChildren() || idsRepeat(*this)) return;
    // Accepted without looking at the lists, so the default task can stay selected while the data
    // source hides it. It is also where any failed check ends up, so a second check changes
    // nothing.
    if (selected == KTTask::defaultTaskID()) return;
    std::shared_ptr<KTTask> task = selected ? taskByID(*selected) : nullptr;
    const TasksArray active = allActiveTasksArray();
    if (!task || std::find(active.begin(), active.end(), task) == active.end())
        setSelectedTaskId(KTTask::defaultTaskID());
}

std::shared_ptr<KTTask> KTTasksContainer::filteredTaskByID(const std::optional<std::string>& id) {
    // Searches the to-do list only: a hidden, completed or uncounted task gives null here although
    // taskByID finds it.
    if (!id || id->empty()) return nullptr;
    for (const auto& task : filteredActiveTasksArray())
        if (stringsEqual(task->ID(), *id, true)) return task;
    return nullptr;
}

std::shared_ptr<KTTask> KTTasksContainer::taskByID(const std::string& id) const {
    return std::dynamic_pointer_cast<KTTask>(childWithId(id));
}

void KTTasksContainer::updateSelectedTaskIDOnUserAction(const KTTask& task) {
    // No successor, or an empty id, leaves the selection as it is.
    if (std::optional<std::string> next = nextSelectedTaskForTask(task.ID()); next && !next->empty())
        setSelectedTaskId(next);
}

std::optional<std::string> KTTasksContainer::nextSelectedTaskForTask(const std::string& taskID) {
    // The answer is the listed task right after the selected one, or else the first listed task
    // that is not the selected one. With A, B and C listed, a selected B gives C and a selected C
    // gives A. When the selected task is the only one listed there is no answer.
    const std::string selected = selectedTaskId().value_or("");
    const bool isSelected = stringsEqual(taskID, selected, true);
    const bool defaultSelected = stringsEqual(selected, KTTask::defaultTaskID(), true);
    // Decided before any list is built: adding n tasks asks this n times.
    if (!isSelected && !defaultSelected) return std::nullopt;
    if (!isSelected && !shouldHideOther()) {
        // The selected default task gives way only when it is not listed and one task is.
        const auto other = taskByID(KTTask::defaultTaskID());
        if ((other && isListed(*other, false)) || filteredActiveTasksArray().size() != 1) return std::nullopt;
    }
    // From here on either the given task is the selected one, or the default task is selected and
    // has to give way.
    TasksArray listed = filteredActiveTasksArray();
    // A task being completed still counts as listed, so that its successor is found whether or
    // not the lists were cached before its state changed.
    if (auto task = taskByID(taskID);
        task && task->completionState() == 3 && !task->isHidden() && task->isSyncingWithPomodoro()) {
        // The rebuild puts the completed task back in its place among the children. With children
        // A, B and C and B just done, the list is A and C; adding B to the set gives A, B, C
        // again, and the walk below finds C after B. Without it no listed task would match the
        // selection, and the answer would be A.
        std::unordered_set<const KTTask*> members{task.get()};
        for (const auto& item : listed)
            members.insert(item.get());
        listed = tasksMatching([&](const KTTask& item) { return members.count(&item) != 0; });
    }
    std::optional<std::string> fallback;
    bool previousWasSelected = false;
    for (const auto& task : listed) {
        const bool same = stringsEqual(task->ID(), selected, true);
        if (!same) {
            if (previousWasSelected) return task->ID();
            // Kept for a selection that is last in the list or not in it.
            if (!fallback) fallback = task->ID();
        }
        previousWasSelected = same;
    }
    return fallback;
}

std::shared_ptr<KTTask> KTTasksContainer::findDefaultTask() const {
    if (auto task = taskByID(KTTask::defaultTaskID())) return task;
    const auto& children = fastEnumerator().toArrayUnsafe();
    // Searched from the end, where the default task is kept; of several such children the last one
    // wins.
    const auto made = std::find_if(children.rbegin(), children.rend(), [](const ZKTreeItemPtr& child) {
        return dynamic_cast<const KTDefaultTask*>(child.get()) != nullptr;
    });
    // Made for this container once: its id was renewed because its tree holds the default id
    // elsewhere, which the next load finds again (a container configured apart cannot see that).
    if (made == children.rend()) return nullptr;
    return std::static_pointer_cast<KTTask>(*made);
}

void KTTasksContainer::moveDefaultTaskToTheEndOfList() {
    // A stored second copy held the default id until it was renewed.
    if (!defaultTask_ || !defaultTask_->isDefaultTask()) defaultTask_ = findDefaultTask();
    if (!defaultTask_) {
        auto other = create<KTDefaultTask>();
        other->setNeedsReloading(false);
        // Held before it is added, so that a children hook run by addChild already meets a default
        // task and does not make another.
        defaultTask_ = other;
        addChild(other);
        ZKLog::log("WARNING::Don't have default task %s",
                   "-[KTTasksContainer moveDefaultTaskToTheEndOfList]");
        return;
    }
    // Last among all children, hidden ones included, or hidden tasks end up below it.
    if (totalLastObject() == defaultTask_ || !defaultTask_->parent()) return;
    // Keeps the task alive during the move. While it is out of the children, the hook may look for
    // a default task, find none and clear defaultTask_.
    const std::shared_ptr<KTTask> task = defaultTask_;
    // The loading bracket keeps the children hook from starting this move again halfway through.
    // When the outermost bracket closes, endLoading calls this method once more, which finds the
    // task last and returns, so the calls do not go round.
    beginLoading();
    task->deleteFromParent();
    addChild(task, totalChildsCount());
    endLoading();
}

// ---- Filter and search ----------------------------------------------------------------------------

void KTTasksContainer::loadOrCreateFilterObject() {
    // Loaded once, on first need. Later calls keep the held object with whatever tags and due-date
    // rule it has.
    if (filterObject_) return;
    filterObject_ = ZKTreeItemPlistFile::itemWithFileName<HVFilterObject>(filterFileName);
    if (!filterObject_) filterObject_ = create<HVFilterObject>();
    filterObject_->beginObservation();
    filterObject_->setString(std::string());
    filterObject_->setNeedsReloading(false);
    // Last, so that clearing the stored search text neither saves nor posts.
    filterObject_->setEventsNotifier(this);
}

void KTTasksContainer::postDidUpdateSearchResult() {
    NotificationCenter::defaultCenter().post(didUpdateSearchResultNotification, this);
}

void KTTasksContainer::filtersDidChange() {
    // Comes before the post so that, outside a batch, observers read lists to which the new filter
    // has been applied.
    clearCache();
    postDidUpdateSearchResult();
    if (filterObject_) ZKTreeItemPlistFile::saveToFile(*filterObject_, filterFileName);
}

void KTTasksContainer::setFilteredString(const std::string& text) {
    // An unset filteredString_ differs from any text, even an empty one, so the first call posts
    // in any case.
    const bool changed = filteredString_ != text;
    filteredString_ = text;
    loadOrCreateFilterObject();
    filterObject_->setString(text);
    // Runs for an unchanged text too, which lets a caller set the same text again to have the
    // filter reapplied.
    clearCache();
    if (changed) postDidUpdateSearchResult();
}

void KTTasksContainer::setFilteredStringCompletion(const std::string& text,
                                                   const std::function<void(bool)>& completion) {
    loadOrCreateFilterObject();
    filterObject_->setString(text);
    clearCache();
    // Called before this method returns, with true, once the caches are dropped and ahead of the
    // notification.
    if (completion) completion(true);
    postDidUpdateSearchResult();
}

void KTTasksContainer::resetFilters() {
    loadOrCreateFilterObject();
    // Tags and the due-date rule go, but the search text stays. The resulting changes come back
    // through the hooks, which call filtersDidChange.
    filterObject_->removeAllTags();
    filterObject_->setDueDateFiltrationOption(HVFilterObject::DueOff);
}

// ---- Persisted keys -------------------------------------------------------------------------------

void KTTasksContainer::setTagsContainer(std::shared_ptr<HVTagsContainer> container) {
    // The source is set before the container is stored, so whoever reaches it through this object
    // finds it able to ask about linked tags.
    if (container) container->setDataSource(this);
    storeHeldItem("tagsContainer", tagsContainer_, std::move(container));
}

// ---- Questions of tasks and tags --------------------------------------------------------------------

std::vector<std::shared_ptr<KTPomodoro>> KTTasksContainer::taskPomodorosArray(const KTTask& task) {
    KTTasksContainerDataSource* source = dataSource();
    return source ? source->taskPomodorosArray(task) : std::vector<std::shared_ptr<KTPomodoro>>{};
}

std::optional<std::string> KTTasksContainer::taskIDOfTagWithTitle(const KTTask&, const std::string& title) {
    return tagsContainer_ ? tagsContainer_->idOfTagWithTitle(title) : std::nullopt;
}

std::optional<std::string> KTTasksContainer::taskTitleOfTagWithID(const KTTask&, const std::string& id) {
    return tagsContainer_ ? tagsContainer_->titleOfTagWithID(id) : std::nullopt;
}

void KTTasksContainer::taskAddTagWithTitle(KTTask&, const std::string& title) {
    // KTTask::addTag calls this for an unknown title and then asks for its id again, so a title
    // refused here shows as a missing id there.
    if (tagsContainer_) tagsContainer_->addTag(title);
}

void KTTasksContainer::taskDidAddLinkForTagWithID(KTTask&, const std::string& id) {
    if (tagsContainer_) tagsContainer_->updateLastUseDateForTagWithID(id);
}

void KTTasksContainer::taskAddPomodoro(KTTask&, const std::shared_ptr<KTPomodoro>& pomodoro) {
    if (KTTasksContainerDelegate* target = delegate()) target->taskContainerAddPomodoro(*this, pomodoro);
}

void KTTasksContainer::taskAddPomodorosCountForTaskWithID(KTTask&, long long count, const std::string& id) {
    if (KTTasksContainerDelegate* target = delegate())
        target->taskContainerAddPomodorosCountForTaskWithID(*this, count, id);
}

std::unordered_set<std::string> KTTasksContainer::tagsContainerIDsOfLinkedTags(const HVTagsContainer&) {
    // Looks two levels down, at the children of the children. Hidden and completed tasks count as
    // well, and a tag linked by several tasks is named once.
    std::unordered_set<std::string> ids;
    for (const auto& child : fastEnumerator())
        for (const auto& link : child->fastEnumerator())
            if (auto* tag = dynamic_cast<HVLinkForTag*>(link.get()); tag && tag->tagID())
                ids.insert(*tag->tagID());
    return ids;
}

// ---- Tree-item hooks --------------------------------------------------------------------------------

void KTTasksContainer::treeItemDidConfigure() {
    // Comes first because clearCache applies the filter only when there is a filter object.
    loadOrCreateFilterObject();
    clearCache();
    defaultTask_ = findDefaultTask();
    updateSelectedTaskID();
    ZKTreeItem::treeItemDidConfigure();
}

void KTTasksContainer::childIDsWereRenewed() {
    moveDefaultTaskToTheEndOfList();
    clearCache();
    // The load checked the stored selection against ids that this renewal may have taken from its
    // task: it is checked again as the load checks it, by the stored id, so that a selection left
    // naming no task goes to the default task now, not at the next read of what is saved.
    keepSelectionOnlyIfActive(selectedTaskId_);
}

void KTTasksContainer::endLoading() {
    // The base class closes the bracket first, so isLoading() below is false only when the
    // outermost one has ended.
    ZKTreeItem::endLoading();
    if (!isLoading()) {
        // Batch adds and moves place children while loading, where the check below is skipped.
        moveDefaultTaskToTheEndOfList();
        // Values written while loading (a merge into the live tree) are not announced: what is
        // kept of the tasks, here and by the reports, may no longer hold.
        clearCache();
    }
    updateSelectedTaskID();
}

void KTTasksContainer::itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType) {
    // A default task removed with the rest (a rebuild from stored data) is found again by id.
    if (!defaultTask_ || defaultTask_->parent() != this) defaultTask_ = findDefaultTask();
    // During a load the children are still arriving, so the move waits for endLoading.
    if (!isLoading()) moveDefaultTaskToTheEndOfList();
    clearCache();
}

bool KTTasksContainer::configureTreeItemWithVersionUsingBase(ZKTreeItem& version, ZKTreeItem* base,
                                                             ZKTreeItemMergeOption option) {
    const bool merged = ZKTreeItem::configureTreeItemWithVersionUsingBase(version, base, option);
    // A merge may place children after the default task, so its position is restored before the
    // caches are dropped.
    moveDefaultTaskToTheEndOfList();
    clearCache();
    return merged;
}

void KTTasksContainer::configureWithItem(const ZKTreeItem& source) {
    ZKTreeItem::configureWithItem(source);
    clearCache();
}

void KTTasksContainer::configureWithItemsCollection(const ZKObjectWithIDsCollection& allItems) {
    ZKTreeItem::configureWithItemsCollection(allItems);
    moveDefaultTaskToTheEndOfList();
}

void KTTasksContainer::treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                                     const ZKTreeItemArray& items) {
    ZKTreeItem::treeItemDidEventForItemsArray(item, type, items);
    // The filter object is not a child, but its events arrive here because the container is its
    // events notifier.
    if (item && item == filterObject_.get()) filtersDidChange();
    // A task's tags are its children: an open report filters by them.
    if (dynamic_cast<KTTask*>(item)) tasksDidChange();
}

void KTTasksContainer::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    ZKTreeItem::treeItemDidEvent(item, type);
    if (item && item == filterObject_.get()) filtersDidChange();
}

void KTTasksContainer::treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent,
                                                  ZKTreeItemEventType type) {
    ZKTreeItem::treeItemWithParentDidEvent(item, parent, type);
    // Catches changes to what the filter object holds as children, which name it as the parent and
    // not as the item.
    if (parent && parent == filterObject_.get()) filtersDidChange();
    if (auto* task = dynamic_cast<KTTask*>(parent); task && item) {
        tasksDidChange();
        updateNextRepeatingTaskForTaskItemEvent(*task, *item, type);
    }
}

void KTTasksContainer::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                            const std::string& key,
                                                                            const Value& oldValue,
                                                                            const Value& newValue) {
    if (item && item == filterObject_.get()) {
        filtersDidChange();
    } else if (auto* task = dynamic_cast<KTTask*>(item)) {
        if (key == "title") {
            KTTasksContainerDataSource* source = dataSource();
            // A new title may start or stop matching the search, so the current text is fetched
            // and applied again. Without a data source or a text the search is emptied.
            setFilteredString(source ? source->tasksContainer_searchString(*this).value_or("")
                                     : std::string());
            clearCache();
        } else if (key == "completionState") {
            moveToUrgentRelatedTasks(*task);
            if (task->completionState() == 3) {
                // The order matters. The successor must be chosen while the completed task is
                // still selected, because clearCache sends a completed selection to the default
                // task. With B done and C after it, C is selected first, and clearCache then finds
                // C not completed and leaves it.
                updateSelectedTaskIDOnUserAction(*task);
                clearCache();
            } else {
                // The other way round here: the lists are dropped first, so that the task returned
                // to the to-do state is in them when the next selection is looked for.
                clearCache();
                updateSelectedTaskIDOnUserAction(*task);
            }
        } else if (key == "isSyncingWithPomodoro") {
            // The cached lists test this flag, so a bump of the counter alone would leave them
            // wrong.
            clearCache();
        } else if (!nothingKeptReads(key, newValue)) {
            // No list depends on the task's other values, but reports read them (its estimate, its
            // completion time, when it shows).
            tasksDidChange();
        }
        // Runs for every key of a task, including those that no list or report reads, because such
        // an edit may still have to reach the next occurrence.
        updateNextRepeatingTaskForTaskKeyOldValueNewValue(*task, key, oldValue, newValue);
    } else if (key == "title" && dynamic_cast<HVTag*>(item)) {
        // Tasks show their tags' titles, and a report filter matches by title.
        tasksDidChange();
    }
    // Last here, unlike in the hooks above, so that whatever the base class does with the change
    // starts from lists and a selection already updated.
    ZKTreeItem::treeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue, newValue);
}
