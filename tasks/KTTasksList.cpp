/*
 * Loads a task list from its stored dictionary, in the standard form or the first layout, and
 * keeps its task container and its pomodoro container in step. Both containers are children of the
 * list, and the two members are further references to them that bindContainers renews after a
 * load. Answers that need both, such as a task's pomodoros or its interval length, are put
 * together here. Events from below lead to update or tasksMayHaveChanged, and the selected task's
 * work type is passed on to the settings. Methods such as update and setSelectedTaskId use the
 * container pointers unchecked, so both must be bound first.
 */
#include "tasks/KTTasksList.h"

#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"
#include "settings/KTAppSettings.h"
#include "settings/KTWorkType.h"
#include "settings/KTWorkTypesManager.h"
#include "util/ZKDate.h"

#include <utility>

namespace {

const char* const kFirstLayout = "Pomodoro_StorageVersion-1.0";
const char* const kEarlyRootLayout = "Pomodoro_StorageVersion-s-1.0";
} // namespace

const ZKTreeItemClass& KTTasksList::treeItemClass() {
    // The function-local static builds the class description once, on the first call; later calls
    // return the same object.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTTasksList>("KTTasksList", ZKTreeItemWithTitle::treeItemClass())
            .defaultId("KTTasksList")
            .alwaysGroup()
            .define();
    return c;
}

KTTasksList::KTTasksList(Creation c) : ZKTreeItemWithTitle(c) {
    setNeedsReloading(false);
    initDefaultContainers();
}

KTTasksList::~KTTasksList() {
    // The container is shared and may outlive the list through another owner, so its pointers back
    // to this list are cleared here.
    if (tasksContainer_) {
        tasksContainer_->setDataSource(nullptr);
        tasksContainer_->setDelegate(nullptr);
    }
}

void KTTasksList::setDefaultValues() {
    ZKTreeItemWithTitle::setDefaultValues();
    if (tasksContainer_) setSelectedTaskId(KTTask::defaultTaskID());
}

void KTTasksList::initDefaultContainers() {
    // The task container gets its delegate and data source before it becomes a child. While it is
    // being added pomodorosContainer_ may still be null, so the event handlers below test that
    // pointer before they use it.
    tasksContainer_ = create<KTTasksContainer>();
    tasksContainer_->setNeedsReloading(false);
    tasksContainer_->setDelegate(this);
    tasksContainer_->setDataSource(this);
    addChild(tasksContainer_);
    pomodorosContainer_ = create<KTPomodorosContainer>();
    pomodorosContainer_->setNeedsReloading(false);
    addChild(pomodorosContainer_);
}

KTAppSettings* KTTasksList::settings() {
    // A parent that passes the cast is kept in callBack_, so the warning and the search are not
    // repeated. With any other parent, or none, the result is null and callers must expect that.
    if (!callBack_) {
        ZKLog::log(
            "WARNING::Fix it befor do something!!! Problem appear after loading from server, but somewhy "
            "overloading configureWithDictionary didn't help.");
        callBack_ = dynamic_cast<KTTasksListCallBack*>(parent());
        if (!callBack_) return nullptr;
    }
    return callBack_->tasksList_appSettings(*this);
}

// ---- Configuration --------------------------------------------------------------------------------

void KTTasksList::configureWithDictionary(const Value& dictionary,
                                          const ZKTreeItemConvertationToNSDictionaryOption& options) {
    if (options.optionName() == kEarlyRootLayout) {
        ZKLog::log("WARNING::Data has been lost.(%s)", options.optionName().c_str());
        throw ZKTreeItem_Exception_ConfigurationFailed(std::string("Unreadable storage layout ") +
                                                       kEarlyRootLayout);
    }
    if (options.optionName() == kFirstLayout)
        configureWithVersion1Dictionary(dictionary);
    else
        ZKTreeItemWithTitle::configureWithDictionary(dictionary, options);
    // Tested after either way of reading, because bindContainers leaves a pointer null when the
    // loaded children include no container of that class.
    if (!tasksContainer_ || !pomodorosContainer_)
        throw ZKTreeItem_Exception_ConfigurationFailed(missingContainerReason);
}

// Turns nested data into two flat containers: the list's own values are read first, then the
// containers are rebuilt, then each task entry and the records inside it are handed out. The
// selection comes last, when the tasks it may name are in place.
void KTTasksList::configureWithVersion1Dictionary(const Value& dictionary) {
    using Options = ZKTreeItemConvertationToNSDictionaryOption;
    const Options own(kFirstLayout, false, false, false, true, false);
    const Options tasks(kFirstLayout, true, false, false, true, true);
    // The list's own values only: the old children are read below, into new containers.
    Value::Dictionary listOnly = dictionary.isDictionary() ? dictionary.dictionary() : Value::Dictionary{};
    listOnly.erase("children");
    ZKTreeItemWithTitle::configureWithDictionary(Value(listOnly), own);

    beginLoading();
    // The containers made by the constructor are children too. They are removed and their
    // references dropped before new ones are made, or the list would hold two of each.
    deleteAllChilds();
    tasksContainer_.reset();
    pomodorosContainer_.reset();
    initDefaultContainers();
    // Both start with no children at all, so the default task comes either from its stored entry
    // or from the check after the loop, not from both.
    tasksContainer_->deleteAllChilds();
    pomodorosContainer_->deleteAllChilds();
    setID("KTTasksList");
    for (const Value& entry : dictionary["children"].array()) {
        const std::string& className = entry["className"].text();
        if (className == "KTRoundManager") {
            ZKLog::log("WARNING::Round Manager");
            continue;
        }
        if (className != "KTTask") continue;
        const std::string storedID = entry["id"].text();
        // The old default task becomes the default task itself, as every later load reads it.
        const bool isDefault = storedID == "defaultTask";
        // An entry that does not yield an object of the task class gives null here and is skipped
        // together with its records.
        auto task = std::dynamic_pointer_cast<KTTask>(ZKTreeItemDictionary::itemWithDictionary(
            entry, tasks, isDefault ? KTDefaultTask::treeItemClass() : KTTask::treeItemClass()));
        if (!task) continue;
        if (isDefault) task->setID(KTTask::defaultTaskID());
        // The records that were the task's children go to the pomodoro container instead, so the
        // task is no longer marked as a group.
        task->setIsGroup(false);
        tasksContainer_->addChild(task);
        for (const Value& record : entry["children"].array()) {
            if (record["className"].text() != "KTPomodoro") continue;
            auto pomodoro = std::dynamic_pointer_cast<KTPomodoro>(
                ZKTreeItemDictionary::itemWithDictionary(record, {}, KTPomodoro::treeItemClass()));
            if (!pomodoro) continue;
            // The old layout showed ownership by nesting alone. Once the record leaves its task,
            // this id is what ties the two together.
            pomodoro->setParentTaskID(storedID);
            pomodoro->setParentPomodoroID(generateUuid());
            const std::int64_t state = pomodoro->completionState();
            // The state decides where a record goes: 1 or 2 sets up the timer from the raw record,
            // 3 or 4 is stored as a child, anything else is dropped. A task with records in states
            // 3, 2 and 0 thus yields one stored pomodoro, one timer setup and nothing for the
            // last.
            if (state == 1 || state == 2) {
                pomodorosContainer_->configureTimerWithActivePomodoro_Version1Dictionary(record, own);
                ZKLog::log("WARNING::Generate timer");
            } else if (state == 3 || state == 4) {
                pomodorosContainer_->addChild(pomodoro);
            }
        }
    }
    // Covers a stored list without a default task entry, as well as one whose entry could not be
    // read.
    if (!tasksContainer_->itemByID(KTTask::defaultTaskID())) {
        auto other = create<KTDefaultTask>();
        other->setNeedsReloading(false);
        tasksContainer_->addChild(other);
    }
    endLoading();
    // A value that is missing or not text clears the selection.
    setSelectedTaskId(dictionary["selectedTaskId"].isText()
                          ? std::optional(dictionary["selectedTaskId"].text())
                          : std::nullopt);
    treeItemDidConfigure();
}

namespace {

// The container of its class's own id; else, in a list whose ids a repair renewed (a second list
// stored under the list's id, whose containers' ids the first list holds), the first of its class.
template <class T> std::shared_ptr<T> containerOf(const ZKTreeItem& list) {
    // An item of another class under that id makes the cast null, and the search goes on below.
    // The class must define a default id, since it is dereferenced here.
    if (auto own = std::dynamic_pointer_cast<T>(list.itemByID(*T::treeItemClass().defaultId()))) return own;
    for (const auto& child : list.childItems())
        if (auto container = std::dynamic_pointer_cast<T>(child)) return container;
    return nullptr;
}

} // namespace

void KTTasksList::bindContainers() {
    tasksContainer_ = containerOf<KTTasksContainer>(*this);
    pomodorosContainer_ = containerOf<KTPomodorosContainer>(*this);
    // A load can put another container object in place of the constructor's, so the links back to
    // this list are set again.
    if (tasksContainer_) {
        tasksContainer_->setDataSource(this);
        tasksContainer_->setDelegate(this);
    }
}

void KTTasksList::treeItemDidConfigure() {
    bindContainers();
    // update dereferences both pointers, so it is left out when one is missing;
    // configureWithDictionary then reports the failure.
    if (tasksContainer_ && pomodorosContainer_) update();
    ZKTreeItemWithTitle::treeItemDidConfigure();
}

// Needs both containers. The work type comes last because it looks up the selected task through
// the container whose cache has just been cleared.
void KTTasksList::update() {
    tasksContainer_->clearCache();
    pomodorosContainer_->tasksMayHaveChanged();
    updateWorkType();
}

void KTTasksList::updateWorkType() {
    // Leaving here keeps settings() from logging and searching the parent while the list has no
    // call-back.
    if (!callBack_) return;
    // Stays empty when nothing is selected or the selected id names no task, and the empty id is
    // still passed on, replacing the previous work type.
    std::string workType;
    if (std::optional<std::string> selected = selectedTaskId())
        if (auto task = taskByID(*selected)) workType = task->workTypeID();
    if (KTAppSettings* appSettings = settings()) appSettings->setSelectedWorkTypeID(workType);
}

void KTTasksList::setSelectedTaskId(std::optional<std::string> id) {
    tasksContainer_->setSelectedTaskId(std::move(id));
    updateWorkType();
}

bool KTTasksList::hasUserActionAfterBaseVersion(const ZKTreeItem* base) const {
    auto* baseList = dynamic_cast<const KTTasksList*>(base);
    // A base of another class, or one lacking a container, cannot be compared and counts as
    // changed.
    if (!baseList || !baseList->tasksContainer_ || !baseList->pomodorosContainer_) return true;
    if (!tasksContainer_->isEqual(*baseList->tasksContainer_)) return true;
    const auto& tags = tagsContainer();
    const auto& baseTags = baseList->tagsContainer();
    // With either tags container missing the pointers themselves are compared: two nulls count as
    // equal, one null as a change. Only two present containers are compared by content.
    if (!tags || !baseTags ? tags != baseTags : !tags->isEqual(*baseTags)) return true;
    return pomodorosContainer_->hasUserActionAfterBaseVersion(baseList->pomodorosContainer_.get());
}

// ---- Tasks ----------------------------------------------------------------------------------------

void KTTasksList::addTaskWithCheckAndCompletion(std::function<void(std::shared_ptr<KTTask>)> completion) {
    // The answer may arrive after the list is gone, so the callback holds only a weak reference.
    // Once locked, it keeps the list alive until the completion returns.
    std::weak_ptr<ZKTreeItem> weakSelf = weak_from_this();
    checkAbilityToAddTaskWithCompletion([weakSelf, completion = std::move(completion)](bool allowed) {
        auto self = std::static_pointer_cast<KTTasksList>(weakSelf.lock());
        if (!allowed || !self) return completion(nullptr);
        self->tick();
        completion(self->addTask());
    });
}

std::shared_ptr<KTTask> KTTasksList::addTaskWithTitle(const std::string& title) {
    return addTaskWithComfigurationBlock([&title](KTTask& task) { task.setTitle(title); });
}

// Asked of the object itself: a lookup by id would find another task stored with the same id.
bool KTTasksList::isOrdinaryListedTask(const std::shared_ptr<KTTask>& task) const {
    return task && !task->isDefaultTask() && task->parent() == tasksContainer_.get();
}

void KTTasksList::completeTaskAndUpdateSelected(const std::shared_ptr<KTTask>& task) {
    if (!isOrdinaryListedTask(task)) return;
    tick();
    task->setCompletionState(3);
}

void KTTasksList::removeTaskAndUpdateSelected(const std::shared_ptr<KTTask>& task) {
    if (!isOrdinaryListedTask(task)) return;
    tick();
    // The selection is not touched here; the ChildDeleted event, handled in
    // treeItemWithParentWillEvent, has the container update it.
    task->deleteFromParent();
}

bool KTTasksList::defaultTaskIsHidden() {
    return callBack_ && callBack_->tasksListShouldHideOther(*this);
}

std::uint64_t KTTasksList::pomodoroLenghtForTaskWithID(const std::optional<std::string>& taskID) {
    KTAppSettings* appSettings = settings();
    if (!appSettings) return 0;
    // Lengths are kept in minutes and returned in seconds. With 25 in the settings and 50 in the
    // task's work type the result is 3000; if the task, its work type or the manager cannot be
    // found it stays 1500. Without settings it is 0.
    std::uint64_t seconds = appSettings->pomodoroLenght() * 60;
    if (!taskID || taskID->empty()) return seconds;
    auto task = taskByID(*taskID);
    if (!task || task->workTypeID().empty() || !appSettings->workTypesManager()) return seconds;
    if (auto workType = std::dynamic_pointer_cast<KTWorkType>(
            appSettings->workTypesManager()->childWithId(task->workTypeID())))
        seconds = workType->workIntervalDuration() * 60;
    return seconds;
}

double KTTasksList::workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const {
    double seconds = 0;
    for (const auto& child : tasksContainer_->fastEnumerator())
        if (auto* task = dynamic_cast<const KTTask*>(child.get()))
            seconds += task->workTimeIntervalInTimeInterval(range);
    return seconds;
}

ZKTimeIntervalPtr KTTasksList::totalTimeInterval() const {
    // Both intervals are dereferenced, so neither container may return null here.
    return ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(
        *pomodorosContainer_->totalTimeInterval(), *tasksContainer_->totalTasksCompletionTimeInterval());
}

// ---- Answers to the containers ----------------------------------------------------------------------

bool KTTasksList::pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                                   const std::string& taskID) {
    auto task = taskByID(taskID);
    return task && task->isSyncingWithPomodoro();
}

std::optional<std::string> KTTasksList::tasksContainer_searchString(const KTTasksContainer&) {
    return callBack_ ? callBack_->searchString() : std::nullopt;
}

std::vector<std::shared_ptr<KTPomodoro>> KTTasksList::taskPomodorosArray(const KTTask& task) {
    const auto& byTask = pomodorosContainer_->pomodorosArrayByTaskIdDictionary();
    auto found = byTask.find(task.ID());
    // The caller gets a copy of the vector, empty when the dictionary has no entry for the task.
    return found == byTask.end() ? std::vector<std::shared_ptr<KTPomodoro>>{} : found->second;
}

void KTTasksList::taskContainerAddPomodoro(KTTasksContainer&, const std::shared_ptr<KTPomodoro>& pomodoro) {
    const double length = static_cast<double>(pomodoroLenghtForTaskWithID(pomodoro->parentTaskID()));
    pomodoro->setCommonTimeInterval(length);
    // The start is set back by the full length so that the interval ends now: one of 1500 seconds
    // added at 12:00 starts at 11:35.
    pomodoro->setStartTimeStamp(ZKDate::date() - length);
    pomodorosContainer_->addPomodoro(pomodoro);
}

void KTTasksList::taskContainerAddPomodorosCountForTaskWithID(KTTasksContainer&, long long count,
                                                              const std::string& taskID) {
    pomodorosContainer_->addPomodorosCount(count, static_cast<double>(pomodoroLenghtForTaskWithID(taskID)),
                                           taskID);
}

void KTTasksList::taskContainerTasksArrayWasAutomaticallyMovedToUrgent(
    KTTasksContainer&, const std::vector<std::shared_ptr<KTTask>>& tasks) {
    if (callBack_) callBack_->tasksListTasksArrayWasAutomaticallyMovedToUrgent(*this, tasks);
}

// ---- Events ----------------------------------------------------------------------------------------

void KTTasksList::treeItemWithParentWillEvent(ZKTreeItem* item, ZKTreeItem* parent,
                                              ZKTreeItemEventType type) {
    // Handled before the deletion, while the task still has its place in the container; an added
    // task is handled in the event that follows the addition.
    if (type == ZKTreeItemEventType::ChildDeleted && tasksContainer_)
        if (auto* task = dynamic_cast<KTTask*>(item))
            tasksContainer_->updateSelectedTaskIDOnUserAction(*task);
    ZKTreeItemWithTitle::treeItemWithParentWillEvent(item, parent, type);
}

void KTTasksList::treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) {
    if (type == ZKTreeItemEventType::ChildrenReplaced && item == tasksContainer_.get() && pomodorosContainer_)
        pomodorosContainer_->tasksMayHaveChanged();
    const bool added = type == ZKTreeItemEventType::ChildAdded;
    if ((added || type == ZKTreeItemEventType::ChildDeleted) && tasksContainer_ && pomodorosContainer_) {
        auto* task = dynamic_cast<KTTask*>(item);
        const bool inBatch = tasksContainer_->isInBatch();
        if (task && added) {
            // In a batch the container filters once at its end; the selection must see this task now.
            if (inBatch && tasksContainer_->filterObject())
                task->updateWithFilterObject(tasksContainer_->filterObject().get());
            tasksContainer_->updateSelectedTaskIDOnUserAction(*task);
        }
        // Set for any item added or deleted below the list, not just tasks. Three additions in a
        // batch set it three times but lead to one update at the end; outside a batch each
        // addition updates at once through the call below.
        childrenChangedInBatch_ = true;
        if (!inBatch) taskContainerDidEndBatch(*tasksContainer_);
    }
    ZKTreeItemWithTitle::treeItemWithParentDidEvent(item, parent, type);
}

void KTTasksList::treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                                const ZKTreeItemArray& items) {
    if (item == tasksContainer_.get() && pomodorosContainer_) pomodorosContainer_->tasksMayHaveChanged();
    ZKTreeItemWithTitle::treeItemDidEventForItemsArray(item, type, items);
}

void KTTasksList::taskContainerDidEndBatch(KTTasksContainer&) {
    if (!pomodorosContainer_) return;
    // A sync's change runs in a batch and writes tasks' values silently.
    pomodorosContainer_->tasksMayHaveChanged();
    // The flag is cleared before update runs, so a change raised during update can set it again
    // without being lost. A batch that added and deleted nothing skips update.
    if (std::exchange(childrenChangedInBatch_, false)) update();
}

void KTTasksList::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                       const std::string& key,
                                                                       const Value& oldValue,
                                                                       const Value& newValue) {
    const bool isTask = dynamic_cast<KTTask*>(item) != nullptr;
    if (isTask && key == "dueDate" && tasksContainer_) update();
    // pomodorsContainerDoesTaskWithIDVisibleInPomodoro answers from this property, so the pomodoro
    // container must be told when it changes.
    if (isTask && key == "isSyncingWithPomodoro" && pomodorosContainer_)
        pomodorosContainer_->tasksMayHaveChanged();
    ZKTreeItemWithTitle::treeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue, newValue);
    // An empty selection equals no id, so the settings change only when the edited task is the
    // selected one.
    if (isTask && key == "workTypeID" && tasksContainer_ && selectedTaskId() == item->ID()) updateWorkType();
}
