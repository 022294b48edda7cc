#pragma once

#include "platform/foundation/DateFormatter.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksContainerDataSource.h"
#include "tasks/KTTasksListCallBack.h"
#include "tasks/ZKTreeItemWithTitle.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosContainerDataSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The node holding all task data: the task container (first child) and the interval container
// (second). It forwards most questions to one of them, answers both as their data source and
// delegate, and asks the persisted root (its call-back) for the settings, the search text and
// whether the default task is shown. It reads the first storage layout, in which tasks were its
// own children and carried their records.
class KTTasksList : public ZKTreeItemWithTitle,
                    public KTTasksContainerDataSource,
                    public KTTasksContainerDelegate,
                    public KTPomodorosContainerDataSource {
  public:
    static constexpr const char* missingContainerReason = "!self.tasksContainer || !self.pomodorosContainer";

    explicit KTTasksList(Creation c);
    ~KTTasksList() override;
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    std::string title() const override { return "KTTasksList"; }
    void setDefaultValues() override;
    void initDefaultContainers();

    KTTasksListCallBack* callBack() const { return callBack_; }
    void setCallBack(KTTasksListCallBack* callBack) { callBack_ = callBack; }
    // The call-back's settings; without a call-back the parent serves (logged).
    KTAppSettings* settings();
    const std::shared_ptr<KTTasksContainer>& tasksContainer() const { return tasksContainer_; }
    const std::shared_ptr<KTPomodorosContainer>& pomodorosContainer() const { return pomodorosContainer_; }

    // Reads the first layout for "Pomodoro_StorageVersion-1.0"; refuses "Pomodoro_StorageVersion-s-1.0"
    // (ZKTreeItem_Exception_ConfigurationFailed) before changing anything; else the standard form. Throws
    // ZKTreeItem_Exception_ConfigurationFailed when a container is missing afterwards.
    void configureWithDictionary(const Value& dictionary,
                                 const ZKTreeItemConvertationToNSDictionaryOption& options) override;
    void treeItemDidConfigure() override;
    void update();
    // Keeps the settings' selected work type equal to the selected task's.
    void updateWorkType();
    bool hasUserActionAfterBaseVersion(const ZKTreeItem* base) const override;

    // ---- Timer ----------------------------------------------------------------------------------
    // Catches the timer up to now: the shell's 0.5 s tick, and before a change that may move the
    // selection.
    void tick() { pomodorosContainer_->tick(); }
    const std::shared_ptr<KTPomodoroTimer>& timer() const { return pomodorosContainer_->timer(); }
    void resetRoundIndex() { pomodorosContainer_->resetRoundIndex(); }

    // ---- Tasks and selection --------------------------------------------------------------------
    std::shared_ptr<KTTask> taskByID(const std::string& id) const { return tasksContainer_->taskByID(id); }
    std::optional<std::string> selectedTaskId() const { return tasksContainer_->selectedTaskId(); }
    void setSelectedTaskId(std::optional<std::string> id);
    void clearCahedListsWithOther() { tasksContainer_->clearCahedListsWithOther(); }
    const std::shared_ptr<HVTagsContainer>& tagsContainer() const { return tasksContainer_->tagsContainer(); }
    void setFilteredString(const std::string& text) override { tasksContainer_->setFilteredString(text); }
    // After the container's add check, a new task first in the list; the block gets it, or null
    // when the check refused or the list is gone by the user's answer.
    void addTaskWithCheckAndCompletion(std::function<void(std::shared_ptr<KTTask>)> completion);
    void checkAbilityToAddTaskWithCompletion(std::function<void(bool)> completion) {
        tasksContainer_->checkAbilityToAddTaskWithCompletion(std::move(completion));
    }
    std::shared_ptr<KTTask> addTaskWithComfigurationBlock(const std::function<void(KTTask&)>& configure,
                                                          const KTTask* afterTask = nullptr) {
        return tasksContainer_->addTaskWithComfigurationBlock(configure, afterTask);
    }
    std::shared_ptr<KTTask> addTask() { return addTaskWithComfigurationBlock({}); }
    std::shared_ptr<KTTask> addTaskWithTitle(const std::string& title);
    void paste() { tasksContainer_->paste(); }
    void pasteTasksAfterTaskCompletion(const std::shared_ptr<KTTask>& task,
                                       std::function<void(bool)> completion) {
        tasksContainer_->pasteTasksAfterTaskCompletion(task, std::move(completion));
    }
    void moveTasksToTaskAboveFlag(const std::shared_ptr<KTTask>& task, const std::shared_ptr<KTTask>& target,
                                  bool above) {
        tasksContainer_->moveTasksToTaskAboveFlag(task, target, above);
    }
    // Completes a present task other than the default task. This, removing and adding a task may
    // move the selection, so the timer is caught up first: an interval that ended since the last
    // tick is recorded for the task it ran for.
    void completeTaskAndUpdateSelected(const std::shared_ptr<KTTask>& task);
    // Removes a present task other than the default task.
    void removeTaskAndUpdateSelected(const std::shared_ptr<KTTask>& task);
    bool defaultTaskIsHidden();
    // Seconds of a work interval of the task: its work type's length, else the settings'.
    std::uint64_t pomodoroLenghtForTaskWithID(const std::optional<std::string>& taskID);

    // ---- Batch operations (KTTasksListBatch.cpp) ------------------------------------------------
    // Several tasks at once, on the task container's direct children. Nothing in the application
    // calls them: the screens edit one task at a time. Every position is among all children and
    // every anchor is found by identity, so tasks the filter hides never shift them.
    using TasksArray = KTTasksContainer::TasksArray;
    using IDsArray = std::vector<std::string>;

    // One position per task (else std::invalid_argument, before anything changes).
    void addTasksArrayIndexesArray(const TasksArray& tasks, const std::vector<std::size_t>& positions);
    // Right after the child with that id, in order; first when there is none.
    void addTasksArrayAfterTaskWithID(const TasksArray& tasks, const std::string& id);
    // Removes those of the tasks that are children in one step, after closing the repeat chains
    // over them and clearing the links of the tasks that waited for their completion.
    void removeTasksArray(const TasksArray& tasks);
    void removeTasksArrayByIDs(const IDsArray& ids);
    void relinkRepeatingTasksBeforeDelete(const TasksArray& tasks);
    void relinkRepeatingTasksBeforeDeleteWithIDs(const IDsArray& ids);
    // The occurrence before the task now links to the one after it; with none after it (or only
    // itself, in a damaged chain), its repeat ends (a type-5 repeat runs on) and its link is cleared.
    void relinkRepeatingTaskBeforeDelete(KTTask& task);
    // The first task whose next occurrence is the task with that id; never one that names itself.
    std::shared_ptr<KTTask> taskWithNextRepeatTaskID(const std::string& id) const;
    void removeMoveToUrgentReferencesToTasks(const TasksArray& tasks);
    void removeMoveToUrgentReferencesToTasksWithIDs(const IDsArray& ids);
    // The children with those ids (in id order; other ids skipped) go right below or above the
    // item, in one delete and one add. Without an item that is a child they go first; when the
    // item moves too, they go where it stood.
    void moveTasksWithIDSArrayUnderItem(const IDsArray& ids, const ZKTreeItem* item);
    void moveTasksWithIDSArrayAboveItem(const IDsArray& ids, const ZKTreeItem* item);
    // After the check below, the tasks below the item (or where it stood) with that type; a refused
    // check logs and changes nothing.
    void moveTasksArrayToTypeUnderItemWithFilter(const IDsArray& ids, std::int64_t type,
                                                 const ZKTreeItem* item, const ZKFilterProtocol& filter);
    // True when the item is not among the moved tasks or is hidden; false when it alone moves.
    // Otherwise whether, below the item among its visible siblings, a task passing the filter
    // comes before the moved task of that type that follows the item by position.
    bool canMoveTasksArrayToTypeUnderItemWithFilter(const IDsArray& ids, std::int64_t type,
                                                    const ZKTreeItem* item,
                                                    const ZKFilterProtocol& filter) const;

    // ---- Statistics over a range ----------------------------------------------------------------
    std::uint64_t completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
        return pomodorosContainer_->completedPomodorosCountInTimeInterval(range);
    }
    std::int64_t completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const {
        return pomodorosContainer_->completedPomodorosDurationInTimeInterval(range);
    }
    std::int64_t skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
        return pomodorosContainer_->skipedPomodorosCountInTimeInterval(range);
    }
    KTTasksContainer::TasksArray tasksArrayInTimeInterval(const ZKTimeInterval& range) const {
        return tasksContainer_->tasksArrayInTimeInterval(range);
    }
    KTTasksContainer::TasksArray tasksArrayCompletedInTimeInterval(const ZKTimeInterval& range) const {
        return tasksContainer_->tasksArrayCompletedInTimeInterval(range);
    }
    // Recorded work of every task, hidden ones and the default task included.
    double workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const;
    ZKTimeIntervalPtr totalTimeInterval() const;
    ZKTreeItemArray allPomodorosArray() const { return pomodorosContainer_->childItems(); }

    // ---- Export ---------------------------------------------------------------------------------
    // The completed work intervals, one line each (start, minutes, task title, task state), as
    // comma-separated text with "\r" line ends; fields holding a comma, a quote or a line break
    // are quoted (tasks-format.md, "Comma-separated export").
    std::string csvText() const;
    // Writes csvText atomically; the block gets the write's success and the path.
    void saveInCSVAtPath(const std::string& path,
                         const std::function<void(bool, const std::string&)>& completion) const;
    void saveInCSV(const std::function<void(bool, const std::string&)>& completion) const;
    // "Trellune.csv" in this process's private temporary folder.
    static std::string defaultPath();
    // The export's date format: the locale's medium date and time.
    static std::unique_ptr<DateFormatter> formatter();

    // ---- Answers to the containers --------------------------------------------------------------
    KTAppSettings* pomodorsContainer_appSettings(const KTPomodorosContainer&) override { return settings(); }
    std::optional<std::string> pomodorsContainer_selectedTaskID(const KTPomodorosContainer&) override {
        return selectedTaskId();
    }
    bool pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                          const std::string& taskID) override;
    bool tasksContainerShouldHideOther(const KTTasksContainer&) override { return defaultTaskIsHidden(); }
    std::optional<std::string> tasksContainer_searchString(const KTTasksContainer&) override;
    std::vector<std::shared_ptr<KTPomodoro>> taskPomodorosArray(const KTTask& task) override;
    void taskContainerAddPomodoro(KTTasksContainer&, const std::shared_ptr<KTPomodoro>& pomodoro) override;
    void taskContainerAddPomodorosCountForTaskWithID(KTTasksContainer&, long long count,
                                                     const std::string& taskID) override;
    void taskContainerTasksArrayWasAutomaticallyMovedToUrgent(
        KTTasksContainer&, const std::vector<std::shared_ptr<KTTask>>& tasks) override;
    void taskContainerDidEndBatch(KTTasksContainer&) override;

    // ---- Events from below ----------------------------------------------------------------------
    void treeItemWithParentWillEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    void treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    void treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                       const ZKTreeItemArray& items) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;

  private:
    void configureWithVersion1Dictionary(const Value& dictionary);
    void bindContainers();
    // A child of the task container other than the default task.
    bool isOrdinaryListedTask(const std::shared_ptr<KTTask>& task) const;
    // The direct children with those ids, in id order and each once; ids naming none are skipped.
    TasksArray childTasksWithIDs(const IDsArray& ids) const;
    // Deletes the tasks in one step, hands each to whileOut, and adds them back in order from the
    // position among all children that start reads once they are out.
    void reinsertTasks(const TasksArray& tasks, const std::function<std::size_t()>& start,
                       const std::function<void(KTTask&)>& whileOut = {});
    // The item as a child, or when it moves too the nearest visible sibling before it that does not;
    // null for neither.
    const ZKTreeItem* moveAnchor(const ZKTreeItem* item, const TasksArray& moved) const;

    KTTasksListCallBack* callBack_ = nullptr;
    // Children added or deleted below the list since its lists were last brought up to date: at once
    // outside a task container's batch, else when the batch ends.
    bool childrenChangedInBatch_ = false;
    std::shared_ptr<KTTasksContainer> tasksContainer_;
    std::shared_ptr<KTPomodorosContainer> pomodorosContainer_;
};
