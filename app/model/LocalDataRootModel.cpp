#include "LocalDataRootModel.h"

#include "HVAppSettings.h"
#include "HVFilterObject.h"
#include "KTAppSettings.h"
#include "KTTasksList.h"

namespace {

KTTasksListModel::Task taskOf(const KTTask& task) {
    return {task.ID(), task.localizedTitle(), task.isSyncingWithPomodoro(), task.isDefaultTask()};
}

} // namespace

// The root's current task list under the shell's interface.
class LocalDataRootModel::TasksList final : public KTTasksListModel {
  public:
    explicit TasksList(KTLocalDataTreeItem& root) : root_(root) {}

    // Only asked for while the root holds a list.
    KTTasksList& list() const { return *root_.tasksList(); }

    void tick() override { list().tick(); }
    std::shared_ptr<KTPomodoroTimer> timer() const override { return list().timer(); }
    std::string selectedTaskId() const override { return list().selectedTaskId().value_or(""); }
    void setSelectedTaskId(const std::string& id) override { list().setSelectedTaskId(id); }
    std::optional<Task> taskByID(const std::string& id) const override {
        if (auto task = list().taskByID(id)) return taskOf(*task);
        return std::nullopt;
    }
    std::vector<Task> filteredActiveTasks() const override {
        std::vector<Task> tasks;
        for (const auto& task : list().tasksContainer()->filteredActiveTasksArray())
            tasks.push_back(taskOf(*task));
        return tasks;
    }
    std::uint64_t completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const override {
        return list().pomodorosContainer()->completedPomodorosCountInTimeInterval(range);
    }
    void completeTaskAndUpdateSelected(const std::string& id) override {
        if (auto task = list().taskByID(id)) list().completeTaskAndUpdateSelected(task);
    }
    // The list has no add operation with its filter check yet, so nothing is added.
    void addTaskWithCheckAndCompletion(std::function<void(std::optional<std::string>)> completion) override {
        completion(std::nullopt);
    }
    void setTaskTitle(const std::string& id, const std::string& title) override {
        if (auto task = list().taskByID(id)) task->setTitle(title);
    }
    void updateSelectedTaskIDOnUserAction() override {
        const auto& container = list().tasksContainer();
        const auto& defaultTask = container->defaultTask();
        if (defaultTask && list().defaultTaskIsHidden() && list().selectedTaskId() == defaultTask->ID())
            container->updateSelectedTaskIDOnUserAction(*defaultTask);
    }
    void update() override { list().update(); }
    std::vector<KTLocalPushNotificationConfigurator> localPushNotificationsArray() const override {
        return list().pomodorosContainer()->localPushNotificationsArray();
    }
    bool hasDueDateOrTagFilter() const override {
        const auto& filter = list().tasksContainer()->filterObject();
        return filter &&
               (filter->dueDateFiltrationOption() != HVFilterObject::DueOff || filter->tagsCount() > 0);
    }
    void resetFilters() override { list().tasksContainer()->resetFilters(); }
    std::string csvText() const override { return list().csvText(); }

  private:
    KTLocalDataTreeItem& root_;
};

LocalDataRootModel::LocalDataRootModel()
    : root_(ZKTreeItem::create<KTLocalDataTreeItem>()), tasksList_(std::make_unique<TasksList>(*root_)) {}

LocalDataRootModel::~LocalDataRootModel() {
    root_->setDataSource(nullptr);
}

KTAppSettings* LocalDataRootModel::settings() const {
    return root_->settings().get();
}

HVAppSettings* LocalDataRootModel::hvSettings() const {
    return root_->hvSettings().get();
}

KTTasksListModel* LocalDataRootModel::tasksList() const {
    return root_->tasksList() ? tasksList_.get() : nullptr;
}

bool LocalDataRootModel::shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem& item, const std::string& key,
                                                                     const Value&, const Value&) const {
    return KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(&item, key);
}

void LocalDataRootModel::setDataSource(KTRootModelDataSource* dataSource) {
    dataSource_ = dataSource;
    root_->setDataSource(dataSource ? this : nullptr);
}

std::optional<std::string> LocalDataRootModel::localDataTreeItem_searchString(const KTLocalDataTreeItem&) {
    if (!dataSource_) return std::nullopt;
    return dataSource_->localDataTreeItemSearchString();
}
