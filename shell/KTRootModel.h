#pragma once

#include "platform/foundation/Value.h"
#include "timer/KTLocalPushNotificationConfigurator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVAppSettings;
class KTAppSettings;
class KTPomodoroTimer;
class ZKTreeItem;

// What the shell reads and asks of the task list (KTTasksList): the tick, the timer, the selection
// and the few task operations the timer screen and the links need. Tasks are named by id; the
// shell never holds a task.
class KTTasksListModel {
  public:
    struct Task {
        std::string id;
        std::string localizedTitle;
        bool isSyncingWithPomodoro = false;
        bool isDefaultTask = false;
    };

    virtual ~KTTasksListModel() = default;

    // Passes the tick on to the interval container and the timer.
    virtual void tick() = 0;
    // The running interval timer; null only while the list has no interval container.
    virtual std::shared_ptr<KTPomodoroTimer> timer() const = 0;
    virtual std::string selectedTaskId() const = 0;
    // Stores the id when it differs and applies that task's work type.
    virtual void setSelectedTaskId(const std::string& id) = 0;
    // Any task with that id, in any state; nullopt when none (or the item is not a task).
    virtual std::optional<Task> taskByID(const std::string& id) const = 0;
    // The tasks shown in To Do after filter and search, in list order.
    virtual std::vector<Task> filteredActiveTasks() const = 0;
    // Completed work intervals started today; cheap enough for every tick.
    virtual std::uint64_t completedPomodorosCountToday() const = 0;
    // Marks the task done; nothing for an unknown id or the default task.
    virtual void completeTaskAndUpdateSelected(const std::string& id) = 0;
    // Adds a task unless a filter prevents it (the user may be asked first); the completion
    // receives the new task's id, or nullopt when nothing was added.
    virtual void
    addTaskWithCheckAndCompletion(std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void setTaskTitle(const std::string& id, const std::string& title) = 0;
    // Moves the selection off the default task when that task is no longer shown.
    virtual void updateSelectedTaskIDOnUserAction() = 0;
    // Drops the lists' caches and re-reads the selected task's work type.
    virtual void update() = 0;
    // The planned interval ends of the running day, in time order; empty while no interval runs.
    virtual std::vector<KTLocalPushNotificationConfigurator> localPushNotificationsArray() const = 0;
    // Whether the filter hides tasks by due date or by tags (the search text does not count).
    virtual bool isFilterEnabled() const = 0;
    // Turns the due-date rule off and drops the excluded tags.
    virtual void resetFilters() = 0;

    // ---- What the timer screen reads besides the list (defaults: a list without them) ----------
    struct TaskProgress {
        std::int64_t expectedIntervals = -1; // planned work intervals; below 1: none planned
        std::uint64_t completedPomodorosCount = 0;
    };
    // Nullopt for an unknown id.
    virtual std::optional<TaskProgress> taskProgress(const std::string&) const { return std::nullopt; }
    // Receives true at once when no filter stands in the way of a new task; otherwise the user may
    // be asked to switch the filters off first.
    virtual void checkAbilityToAddTaskWithCompletion(std::function<void(bool)> completion) {
        completion(true);
    }
    // Writes the comma-separated export of the completed work intervals; the completion receives
    // nullopt on success, else what went wrong.
    virtual void saveInCSVAtPath(const std::string&,
                                 std::function<void(std::optional<std::string>)> completion) {
        completion("The export is not available.");
    }
};

// Answers the root item's questions to its owner.
class KTRootModelDataSource {
  public:
    virtual ~KTRootModelDataSource() = default;
    virtual std::string localDataTreeItemSearchString() = 0;
};

// The persisted root item (KTLocalDataTreeItem) as the shell uses it. Settings, second settings
// and task list are always read through it, never cached, since a load may replace them.
class KTRootModel {
  public:
    virtual ~KTRootModel() = default;

    // The tree itself: the shell becomes its events notifier, starts its observation and hands it
    // to the sync storage.
    virtual std::shared_ptr<ZKTreeItem> item() const = 0;
    virtual KTAppSettings* settings() const = 0;
    virtual HVAppSettings* hvSettings() const = 0;
    virtual KTTasksListModel* tasksList() const = 0;
    // Whether a property change should reach the widgets' copy of the tree.
    virtual bool shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem& item, const std::string& key,
                                                             const Value& oldValue,
                                                             const Value& newValue) const = 0;
    // Held weakly; cleared by the owner before it goes.
    virtual void setDataSource(KTRootModelDataSource* dataSource) = 0;
};
