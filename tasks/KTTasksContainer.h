#pragma once

#include "model/ZKTimeInterval.h"
#include "model/ZKTreeItem.h"
#include "platform/foundation/Scheduler.h"
#include "tasks/HVFilterObject.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/HVTagsContainerDataSource.h"
#include "tasks/KTDefaultTask.h"
#include "tasks/KTTask.h"
#include "tasks/KTTaskDataSource.h"
#include "tasks/KTTasksContainerDataSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// One day of completed tasks; a missing range marks the section of tasks done without a time.
struct KTCompletedTasksSection {
    ZKTimeIntervalPtr timeInterval;
    std::vector<std::shared_ptr<KTTask>> tasks;
};

// The tasks of a task list, the default task always last, the global tags (held under
// "tagsContainer"), the task filter (kept in its own file, not in the tree) and the selected task.
// It derives the to-do, all-task and completed-by-day lists, caches the first four until a change
// drops them, and moves the selection when the selected task leaves the to-do list.
//
// It also adds, pastes and moves tasks (KTTasksContainerEditing.cpp), makes the next occurrence of
// a repeating task 0.3 s after its completion and makes waiting tasks urgent, reporting them in
// batches 0.5 s after the last move (KTTasksContainerRepeats.cpp). Positions are taken among all
// children by identity, so tasks the filter hides never shift them. Deferred work holds the
// container and its tasks weakly: what is gone by then makes nothing. Links between tasks are ids
// from stored, synced data: every walk over them stops at a task it has met.
class KTTasksContainer : public ZKTreeItem,
                         public KTTaskDataSource,
                         public KTTaskDelegate,
                         public HVTagsContainerDataSource {
  public:
    using TasksArray = std::vector<std::shared_ptr<KTTask>>;
    using SectionsArray = std::vector<KTCompletedTasksSection>;

    static constexpr const char* filterFileName = "KTTasksListControllerFilterObject";
    static constexpr const char* didUpdateSearchResultNotification = "KTTasksListDidUpdateSearchResult";

    // Loaded, holding the default task and an empty tags container.
    explicit KTTasksContainer(Creation c);
    ~KTTasksContainer() override;
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // The parent when it answers, else the one set here (non-owning).
    KTTasksContainerDataSource* dataSource() const;
    void setDataSource(KTTasksContainerDataSource* source) { dataSource_ = source; }
    KTTasksContainerDelegate* delegate() const;
    void setDelegate(KTTasksContainerDelegate* delegate) { delegate_ = delegate; }

    // ---- Lists (snapshots) ----------------------------------------------------------------------
    // Counted to-do tasks, hidden ones included; the default task unless the data source hides it.
    TasksArray allActiveTasksArray();
    // The to-do list of the task screen: the above without hidden and uncounted tasks.
    TasksArray filteredActiveTasksArray();
    // Every counted task, the default task included.
    TasksArray allTasksArray();
    // Every task but the default task, counted or not.
    TasksArray allTasksArrayWithoutOther();
    // Completed tasks by local day, the most recent first, then those done without a time.
    SectionsArray completedTasksSectionsArray();
    // Children in that state; without hidden items also without hidden ones and the default task.
    TasksArray tasksWithState(std::int64_t state, bool withHiddenItems = false) const;
    TasksArray tasksArrayInTimeInterval(const ZKTimeInterval& range) const;
    // Counted tasks completed strictly inside the range.
    TasksArray tasksArrayCompletedInTimeInterval(const ZKTimeInterval& range,
                                                 bool withHiddenItems = true) const;
    ZKTimeIntervalPtr totalTasksCompletionTimeInterval() const;

    // ---- Cache control --------------------------------------------------------------------------
    // Applies the filter, drops every cache and deselects a completed task.
    void clearCache();
    // Drops the lists that depend on whether the default task is shown.
    void clearCahedListsWithOther();
    // Bumped each time cached lists are dropped (also at the end of every loading bracket, whose
    // writes go unannounced) and when a task's tags, a tag's title or a task's value that lists or
    // reports read change (not its note or flags); equal counts mean the lists and what reports
    // show of the tasks still hold.
    std::uint64_t changeCount() const { return changeCount_; }
    // Runs many changes as one: each still raises its events, but the filter and the selection
    // are brought up to date once, when the outermost batch ends, and the delegate is told then.
    void performBatch(const std::function<void()>& changes);
    bool isInBatch() const { return batchDepth_ > 0; }

    // ---- Selection ------------------------------------------------------------------------------
    // The stored id when a child has it (or there are no children, or while loading); else the
    // default task's id.
    std::optional<std::string> selectedTaskId() const;
    void setSelectedTaskId(std::optional<std::string> id);
    void updateSelectedTaskID();
    void updateSelectedTaskIDOnUserAction(const KTTask& task);
    std::optional<std::string> nextSelectedTaskForTask(const std::string& taskID);
    std::shared_ptr<KTTask> filteredTaskByID(const std::optional<std::string>& id);
    std::shared_ptr<KTTask> taskByID(const std::string& id) const;
    // The child with the default task's id; none while the data holds none. In a container whose
    // tree holds that id elsewhere (one stored outside the task list), the default task made for
    // it, which took a fresh id: made once, not again at every load.
    const std::shared_ptr<KTTask>& defaultTask() const { return defaultTask_; }
    void moveDefaultTaskToTheEndOfList();

    // ---- Filter and search ----------------------------------------------------------------------
    const std::shared_ptr<HVFilterObject>& filterObject() const { return filterObject_; }
    void loadOrCreateFilterObject();
    void filtersDidChange();
    void setFilteredString(const std::string& text) override;
    void setFilteredStringCompletion(const std::string& text, const std::function<void(bool)>& completion);
    void resetFilters();

    // ---- Adding, pasting, moving (KTTasksContainerEditing.cpp) -----------------------------------
    static constexpr const char* addCheckMessage = "To add or paste tasks, you should disable filters first.";

    // Whether a new task would pass the filter: no due-date rule, and either "No tags" not
    // excluded or exactly one tag in use left visible.
    bool canAddTask() const;
    // True at once when canAddTask; else asks through the alert port whether to switch the filters
    // off. "Disable Filters" resets the filters as they are when the answer comes and gives true;
    // any other answer, or a container gone by then, gives false.
    void checkAbilityToAddTaskWithCompletion(std::function<void(bool)> completion);
    // The titles of the tags some task links to that the filter does not exclude, in tag order.
    std::vector<std::string> selectedTagsStringsArray() const;
    // With "No tags" excluded and exactly one tag in use left visible: links the task to it.
    void addTagNewTask(KTTask& task);
    // A new counted task from the inbox, configured by the block, then added first, or right
    // after the anchor when the anchor is a visible child.
    std::shared_ptr<KTTask> addTaskWithComfigurationBlock(const std::function<void(KTTask&)>& configure,
                                                          const KTTask* afterTask = nullptr);
    // A new counted task of that type and title at that position among all children (past the
    // end appends).
    std::shared_ptr<KTTask> addTaskAtIndexTypeTitle(std::size_t position, std::int64_t type,
                                                    const std::string& title);
    // What an add with no other wish would use: "New Task" in the user's language, type 0, first
    // place. Nothing adds by them.
    std::string defaultTitleForAdding() const;
    std::int64_t defaultTypeForAdding() const { return 0; }
    std::size_t defaultIndexForAdding() const { return 0; }
    // After the add check, one important and urgent task per non-empty clipboard line, in line
    // order: first, or right after a visible anchor, or above the anchor when it is the last
    // child. The anchor's place is read once the check passed. The block gets the check's answer.
    void paste();
    void pasteTasksAfterTaskCompletion(const std::shared_ptr<KTTask>& task,
                                       std::function<void(bool)> completion);
    void pasteTasksAfterTaskWithIndexCompletion(std::size_t position, std::function<void(bool)> completion);
    // Moves a child above or below the target without add or delete events; a target that is not
    // a child appends. A task that is not a child stays where it is.
    void moveTasksToTaskAboveFlag(const std::shared_ptr<KTTask>& task, const std::shared_ptr<KTTask>& target,
                                  bool above);

    // ---- Repeats and moves to urgent (KTTasksContainerRepeats.cpp) -------------------------------
    static constexpr const char* selectTaskNotification = "SELECT_TASK_NOTIFICATION";
    // Seconds between a completion and the making of the next occurrence.
    static constexpr double nextTaskCreationDelay = 0.3;
    // Seconds after the last move to urgent at which the moves are reported together.
    static constexpr double movedToUrgentReportDelay = 0.5;

    // Follows a property change of a task: pins a visible task visible, makes or deletes its next
    // occurrence, and copies the edit into a next occurrence that is still hidden.
    void updateNextRepeatingTaskForTaskKeyOldValueNewValue(KTTask& task, const std::string& key,
                                                           const Value& oldValue, const Value& newValue);
    // Copies a tag link added to or deleted from the task into its hidden next occurrence.
    void updateNextRepeatingTaskForTaskItemEvent(KTTask& task, const ZKTreeItem& item,
                                                 ZKTreeItemEventType type);
    // Starts making the next occurrence when one is wanted and missing (true), deletes a hidden one
    // no longer wanted (false).
    bool createOrDeleteNextRepeatTaskForTask(KTTask& task);
    bool taskHasNextRepeatTask(const KTTask& task) const { return nextRepeatTaskForTask(task) != nullptr; }
    // The child named by the task's nextRepeatTaskID; none for a dangling id, for the task itself
    // and for a task an edit is being copied from right now (so a copy never goes round a cycle).
    std::shared_ptr<KTTask> nextRepeatTaskForTask(const KTTask& task) const;
    // The task's next occurrence by its id alone: none for a dangling id and for the task's own id.
    std::shared_ptr<KTTask> linkedNextTask(const KTTask& task) const;
    // Deletes the next occurrence while it is hidden and unlinks it; a dangling or own id is cleared.
    void deleteNextTaskIfHidden(KTTask& task);
    // Makes the next occurrence, right below the task, now or after nextTaskCreationDelay.
    void createRecurrenceTaskIfNeeded(KTTask& task);
    // Posts selectTaskNotification for a task of that id, soon, on the main scheduler.
    void selectTaskWithID(const std::string& id);
    // On the task's completion, every task waiting for it becomes urgent.
    void moveToUrgentRelatedTasks(const KTTask& trigger);
    // The children waiting for the trigger that are not done, not in the inbox and not urgent yet.
    TasksArray tasksToMoveToUrgentForTriggerTask(const KTTask& trigger) const;
    // Urgency of a task not in the inbox and not done, from its trigger or its due date.
    void updateUrgentStateForTaskNotify(KTTask& task, bool notify);
    // Points a waiting task at the newest occurrence of its trigger (none when that one is done).
    void relinkMoveToUrgentTriggerTask(KTTask& task);
    void taskWasAutomaticallyMovedToUrgent(KTTask& task) override;
    // Hands the tasks moved since the last report, still present, to the delegate.
    void sendMovedToUrgentTasksList();

    // ---- Persisted keys -------------------------------------------------------------------------
    const std::shared_ptr<HVTagsContainer>& tagsContainer() const { return tagsContainer_; }
    void setTagsContainer(std::shared_ptr<HVTagsContainer> container);
    const std::optional<std::string>& storedSelectedTaskId() const { return selectedTaskId_; }

    // ---- Tasks' and tags container's questions -------------------------------------------------
    std::vector<std::shared_ptr<KTPomodoro>> taskPomodorosArray(const KTTask& task) override;
    std::optional<std::string> taskIDOfTagWithTitle(const KTTask&, const std::string& title) override;
    std::optional<std::string> taskTitleOfTagWithID(const KTTask&, const std::string& id) override;
    void taskAddTagWithTitle(KTTask&, const std::string& title) override;
    void taskDidAddLinkForTagWithID(KTTask&, const std::string& id) override;
    void taskAddPomodoro(KTTask&, const std::shared_ptr<KTPomodoro>& pomodoro) override;
    void taskAddPomodorosCountForTaskWithID(KTTask&, long long count, const std::string& id) override;
    std::unordered_set<std::string> tagsContainerIDsOfLinkedTags(const HVTagsContainer&) override;

    // ---- Tree-item hooks ------------------------------------------------------------------------
    void treeItemDidConfigure() override;
    void childIDsWereRenewed() override;
    void endLoading() override;
    bool configureTreeItemWithVersionUsingBase(ZKTreeItem& version, ZKTreeItem* base,
                                               ZKTreeItemMergeOption option) override;
    void configureWithItem(const ZKTreeItem& source) override;
    void configureWithItemsCollection(const ZKObjectWithIDsCollection& allItems) override;
    void treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                       const ZKTreeItemArray& items) override;
    void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;

  protected:
    void itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType type) override;

  private:
    // Whether the task belongs in the to-do list of the task screen.
    static bool isListed(const KTTask& task, bool hideOther);
    // Whether a task's value so changed is one that neither the lists nor the reports read: it
    // leaves what is kept of the tasks as it is (changeCount), so an open report rebuilds nothing.
    static bool nothingKeptReads(std::string_view key, const Value& newValue);
    void setStoredSelectedTaskId(std::optional<std::string> id);
    // updateSelectedTaskID's check of the selection `selected`: the default task's id unless it
    // names an active task.
    void keepSelectionOnlyIfActive(const std::optional<std::string>& selected);
    bool shouldHideOther() const;
    // The one way a change reaches what is kept of the tasks outside the lists (changeCount).
    void tasksDidChange() { ++changeCount_; }
    void postDidUpdateSearchResult();
    // A new task from the inbox: loaded, asking this container, counted, with the filter's tag.
    std::shared_ptr<KTTask> newTask();
    // Adds a task made by newTask after its set-up, so that its add event carries the finished task.
    void addNewTask(const std::shared_ptr<KTTask>& task, std::size_t position);
    // After the add check, the clipboard's lines at the position the function reads then.
    void pasteAfterCheck(std::function<std::size_t(const KTTasksContainer&)> position,
                         std::function<void(bool)> completion);
    // The child by identity as a shared pointer; null when it is not one.
    std::shared_ptr<KTTask> ownTask(const KTTask& task) const;
    void makeNextOccurrence(const std::shared_ptr<KTTask>& task);
    TasksArray tasksMatching(const std::function<bool(const KTTask&)>& keep) const;
    // See defaultTask().
    std::shared_ptr<KTTask> findDefaultTask() const;

    std::optional<TasksArray> allActiveTasksArray_;
    std::optional<SectionsArray> completedTasksSectionsArray_;
    std::optional<TasksArray> allTasksArray_;
    std::uint64_t changeCount_ = 0;
    int batchDepth_ = 0;
    bool clearCacheDue_ = false;
    std::optional<TasksArray> allTasksArrayWithoutOther_;
    std::optional<std::string> filteredString_;
    std::optional<std::string> selectedTaskId_;
    KTTasksContainerDelegate* delegate_ = nullptr;
    KTTasksContainerDataSource* dataSource_ = nullptr;
    std::shared_ptr<KTTask> defaultTask_;
    std::shared_ptr<HVTagsContainer> tagsContainer_;
    std::shared_ptr<HVFilterObject> filterObject_;
    std::vector<std::weak_ptr<KTTask>> automaticallyMovedToUrgentTasksArray_;
    CancelHandle pendingMovedToUrgentReport_;
    // Tasks whose edit is being copied into their next occurrences right now.
    std::unordered_set<const KTTask*> copyingEditFrom_;
};
