/*
 * Puts the persisted root behind the shell's interface. One TasksList adapter is made along with
 * the root and kept as long; it stores no list but asks the root for the current one on each call,
 * so it still works after a load has replaced the list. Tasks cross this boundary as ids and small
 * records, and an action on an id looks the task up again. Callers go through tasksList() first,
 * since its null check is what the adapter's methods rely on.
 */
#include "app/model/LocalDataRootModel.h"

#include "platform/foundation/AtomicFile.h"
#include "settings/HVAppSettings.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"

namespace {

// The shell gets these four values in place of the task, and comes back with the id to act on it.
KTTasksListModel::Task taskOf(const KTTask& task) {
    return {task.ID(), task.localizedTitle(), task.isSyncingWithPomodoro(), task.isDefaultTask()};
}

} // namespace

// The root's current task list under the shell's interface.
class LocalDataRootModel::TasksList final : public KTTasksListModel {
  public:
    // A plain reference is enough: the owner declares root_ before tasksList_, so the adapter is
    // destroyed first.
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
    std::uint64_t completedPomodorosCountToday() const override {
        return list().pomodorosContainer()->completedPomodorosCountToday();
    }
    void completeTaskAndUpdateSelected(const std::string& id) override {
        // The task may be gone by the time the shell acts on its id; an unknown id is dropped
        // without telling the caller.
        if (auto task = list().taskByID(id)) list().completeTaskAndUpdateSelected(task);
    }
    void addTaskWithCheckAndCompletion(std::function<void(std::optional<std::string>)> completion) override {
        // The completion moves into the lambda, so it stays alive however late the list answers.
        // It is called for a null task too, with nullopt.
        list().addTaskWithCheckAndCompletion(
            [completion = std::move(completion)](std::shared_ptr<KTTask> task) {
                completion(task ? std::optional(task->ID()) : std::nullopt);
            });
    }
    void setTaskTitle(const std::string& id, const std::string& title) override {
        if (auto task = list().taskByID(id)) task->setTitle(title);
    }
    void updateSelectedTaskIDOnUserAction() override {
        const auto& container = list().tasksContainer();
        const auto& defaultTask = container->defaultTask();
        // All three must hold: a default task exists, the list hides it, and it is the selected
        // one. With another task selected, or none, the comparison fails and this call leaves the
        // selection alone.
        if (defaultTask && list().defaultTaskIsHidden() && list().selectedTaskId() == defaultTask->ID())
            container->updateSelectedTaskIDOnUserAction(*defaultTask);
    }
    void update() override { list().update(); }
    std::vector<KTLocalPushNotificationConfigurator> localPushNotificationsArray() const override {
        return list().pomodorosContainer()->localPushNotificationsArray();
    }

    std::optional<TaskProgress> taskProgress(const std::string& id) const override {
        auto task = list().taskByID(id);
        if (!task) return std::nullopt;
        // A task with 0 planned intervals reports {0, 0} even if it has completed some; 3 planned
        // and 2 completed give {3, 2}. An unknown id gives nullopt instead.
        TaskProgress progress{task->expectedIntervals(), 0};
        // Counting reads the task's records: only worth it when intervals are planned.
        if (progress.expectedIntervals >= 1)
            progress.completedPomodorosCount = task->completedPomodorosCount();
        return progress;
    }
    bool isFilterEnabled() const override {
        // A container without a filter counts as not filtered.
        const auto& filter = list().tasksContainer()->filterObject();
        return filter && filter->isFilterEnabled();
    }
    void resetFilters() override { list().tasksContainer()->resetFilters(); }
    void checkAbilityToAddTaskWithCompletion(std::function<void(bool)> completion) override {
        list().checkAbilityToAddTaskWithCompletion(std::move(completion));
    }
    // The list's own write, for its error: the list's completion tells only success.
    void saveInCSVAtPath(const std::string& path,
                         std::function<void(std::optional<std::string>)> completion) override {
        // The write has ended before the completion is called, and both happen within this call.
        // The optional carries the failure: a message means the write failed, nullopt that it
        // succeeded.
        auto error = AtomicFile::write(path, list().csvText());
        completion(error ? std::optional(error->message) : std::nullopt);
    }

  private:
    KTLocalDataTreeItem& root_;
};

// Members are initialized in the order the header declares them, root_ first, so *root_ is valid
// when the adapter binds to it.
LocalDataRootModel::LocalDataRootModel()
    : root_(ZKTreeItem::create<KTLocalDataTreeItem>()), tasksList_(std::make_unique<TasksList>(*root_)) {}

LocalDataRootModel::~LocalDataRootModel() {
    // item() shares the root, so it may outlive this object; clearing the data source stops it
    // from calling back into a destroyed one.
    root_->setDataSource(nullptr);
}

KTAppSettings* LocalDataRootModel::settings() const {
    // The raw pointer shares no ownership: it is good only while something else, such as the root,
    // still holds the settings.
    return root_->settings().get();
}

HVAppSettings* LocalDataRootModel::hvSettings() const {
    return root_->hvSettings().get();
}

KTTasksListModel* LocalDataRootModel::tasksList() const {
    // The adapter itself is there throughout; null tells the shell that the root holds no list at
    // the moment.
    return root_->tasksList() ? tasksList_.get() : nullptr;
}

bool LocalDataRootModel::shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem& item, const std::string& key,
                                                                     const Value&, const Value&) const {
    // The item and the key alone decide; the old and new values play no part.
    return KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(&item, key);
}

void LocalDataRootModel::setDataSource(KTRootModelDataSource* dataSource) {
    dataSource_ = dataSource;
    // The root is given this object, not the shell's source, and only while there is a source to
    // pass the question to. dataSource_ is set first, so a question asked during this call already
    // reaches the new one.
    root_->setDataSource(dataSource ? this : nullptr);
}

std::optional<std::string> LocalDataRootModel::localDataTreeItem_searchString(const KTLocalDataTreeItem&) {
    if (!dataSource_) return std::nullopt;
    return dataSource_->localDataTreeItemSearchString();
}
