#pragma once

#include "model/ZKTreeItem.h"
#include "shell/KTRootModel.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosContainerDataSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class HVAppSettings;
class KTAppSettings;

// A task list over a real interval container and timer, with tasks kept as plain entries: the
// container's events climb through it to the root like the real list's.
class FakeTaskListModel : public ZKTreeItem, public KTPomodorosContainerDataSource, public KTTasksListModel {
  public:
    explicit FakeTaskListModel(Creation c);
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    std::shared_ptr<KTPomodorosContainer> container() const;
    // Adds a task; `shown` puts it into the filtered To Do list.
    void addFakeTask(const Task& task, bool shown = true);

    KTAppSettings* settings = nullptr;
    std::string selectedId;
    std::vector<std::string> completedIds;
    int selectionUpdates = 0;
    bool refusesNewTasks = false;
    int updates = 0;
    // Replaces the interval container's plan of notifications when set.
    std::optional<std::vector<KTLocalPushNotificationConfigurator>> plan;

    // KTTasksListModel
    void tick() override;
    std::shared_ptr<KTPomodoroTimer> timer() const override;
    std::string selectedTaskId() const override { return selectedId; }
    void setSelectedTaskId(const std::string& id) override { selectedId = id; }
    std::optional<Task> taskByID(const std::string& id) const override;
    std::vector<Task> filteredActiveTasks() const override;
    std::uint64_t completedPomodorosCountToday() const override;
    void completeTaskAndUpdateSelected(const std::string& id) override { completedIds.push_back(id); }
    void addTaskWithCheckAndCompletion(std::function<void(std::optional<std::string>)> completion) override;
    void setTaskTitle(const std::string& id, const std::string& title) override;
    void updateSelectedTaskIDOnUserAction() override { ++selectionUpdates; }
    void update() override { ++updates; }
    std::vector<KTLocalPushNotificationConfigurator> localPushNotificationsArray() const override;
    std::optional<TaskProgress> taskProgress(const std::string& id) const override;
    bool isFilterEnabled() const override { return filterEnabled; }
    void resetFilters() override { filterEnabled = false; }
    void checkAbilityToAddTaskWithCompletion(std::function<void(bool)> completion) override {
        completion(!refusesNewTasks);
    }
    void saveInCSVAtPath(const std::string& path,
                         std::function<void(std::optional<std::string>)> completion) override;

    // Timer screen: planned and done intervals by task id, the filter switch and the exports.
    std::map<std::string, TaskProgress> progress;
    bool filterEnabled = false;
    std::optional<std::string> exportError;
    std::vector<std::string> exportPaths;
    // Removes a task from the list and the shown ones.
    void removeFakeTask(const std::string& id);
    // How often the shown list was read.
    mutable int filteredReads = 0;

    // KTPomodorosContainerDataSource
    KTAppSettings* pomodorsContainer_appSettings(const KTPomodorosContainer&) override { return settings; }
    std::optional<std::string> pomodorsContainer_selectedTaskID(const KTPomodorosContainer&) override {
        return selectedId;
    }
    bool pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                          const std::string&) override {
        return true;
    }

  private:
    std::map<std::string, Task> tasks_;
    std::vector<std::string> shown_;
};

// The root: a group holding real settings, second settings and the fake task list.
class FakeRootModel : public KTRootModel {
  public:
    FakeRootModel();
    ~FakeRootModel() override;

    std::shared_ptr<ZKTreeItem> item() const override { return root_; }
    KTAppSettings* settings() const override { return settings_.get(); }
    HVAppSettings* hvSettings() const override { return hvSettings_.get(); }
    KTTasksListModel* tasksList() const override { return list_.get(); }
    FakeTaskListModel& list() const { return *list_; }
    // The idle timer's start moves with every tick; the widgets need not see it.
    bool shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem& item, const std::string& key, const Value&,
                                                     const Value&) const override;
    void setDataSource(KTRootModelDataSource* dataSource) override { dataSource_ = dataSource; }
    KTRootModelDataSource* dataSource() const { return dataSource_; }

  private:
    std::shared_ptr<ZKTreeItem> root_;
    std::shared_ptr<KTAppSettings> settings_;
    std::shared_ptr<HVAppSettings> hvSettings_;
    std::shared_ptr<FakeTaskListModel> list_;
    KTRootModelDataSource* dataSource_ = nullptr;
};
