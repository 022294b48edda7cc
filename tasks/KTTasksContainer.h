#pragma once

#include "HVFilterObject.h"
#include "HVTagsContainer.h"
#include "HVTagsContainerDataSource.h"
#include "KTDefaultTask.h"
#include "KTTask.h"
#include "KTTaskDataSource.h"
#include "KTTasksContainerDataSource.h"
#include "ZKTimeInterval.h"
#include "ZKTreeItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
    // The child with the default task's id; none while the data holds none.
    const std::shared_ptr<KTTask>& defaultTask() const { return defaultTask_; }
    void moveDefaultTaskToTheEndOfList();

    // ---- Filter and search ----------------------------------------------------------------------
    const std::shared_ptr<HVFilterObject>& filterObject() const { return filterObject_; }
    void loadOrCreateFilterObject();
    void filtersDidChange();
    void setFilteredString(const std::string& text) override;
    void setFilteredStringCompletion(const std::string& text, const std::function<void(bool)>& completion);
    void resetFilters();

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
    void setStoredSelectedTaskId(std::optional<std::string> id);
    bool shouldHideOther() const;
    void postDidUpdateSearchResult();
    TasksArray tasksMatching(const std::function<bool(const KTTask&)>& keep) const;

    std::optional<TasksArray> allActiveTasksArray_;
    std::optional<SectionsArray> completedTasksSectionsArray_;
    std::optional<TasksArray> allTasksArray_;
    std::optional<TasksArray> allTasksArrayWithoutOther_;
    std::optional<std::string> filteredString_;
    std::optional<std::string> selectedTaskId_;
    KTTasksContainerDelegate* delegate_ = nullptr;
    KTTasksContainerDataSource* dataSource_ = nullptr;
    std::shared_ptr<KTTask> defaultTask_;
    std::shared_ptr<HVTagsContainer> tagsContainer_;
    std::shared_ptr<HVFilterObject> filterObject_;
};
