/*
 * Builds a small model tree for shell tests and answers the task list's questions from it. Timer
 * calls go to the interval container found among the list's children, while tasks come from a map
 * by id plus a separate list of shown ids that sets their order. The root model creates the items,
 * links the list to the settings and adds the container before the list itself joins the root.
 */
#include "tests/support/shell/FakeShellModel.h"

#include "settings/HVAppSettings.h"
#include "settings/KTAppSettings.h"
#include "timer/KTPomodoroTimer.h"

FakeTaskListModel::FakeTaskListModel(Creation c) : ZKTreeItem(c) {
    setNeedsReloading(false);
}

const ZKTreeItemClass& FakeTaskListModel::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<FakeTaskListModel>("FakeTaskListModel", ZKTreeItem::treeItemClass())
            .alwaysGroup()
            .define();
    return c;
}

// Searches the children on each call and returns the first container. It gives null when there is
// none, which the callers here turn into no action, null, zero or an empty list.
std::shared_ptr<KTPomodorosContainer> FakeTaskListModel::container() const {
    for (const auto& child : childItems())
        if (auto container = std::dynamic_pointer_cast<KTPomodorosContainer>(child)) return container;
    return nullptr;
}

void FakeTaskListModel::addFakeTask(const Task& task, bool shown) {
    tasks_[task.id] = task;
    if (shown) shown_.push_back(task.id);
}

void FakeTaskListModel::tick() {
    if (auto c = container()) c->tick();
}

std::shared_ptr<KTPomodoroTimer> FakeTaskListModel::timer() const {
    auto c = container();
    return c ? c->timer() : nullptr;
}

std::optional<KTTasksListModel::Task> FakeTaskListModel::taskByID(const std::string& id) const {
    auto found = tasks_.find(id);
    if (found == tasks_.end()) return std::nullopt;
    return found->second;
}

std::vector<KTLocalPushNotificationConfigurator> FakeTaskListModel::localPushNotificationsArray() const {
    // A plan that is set wins even when it is empty, so a test can force "no notifications"
    // despite a running timer.
    if (plan) return *plan;
    auto c = container();
    return c ? c->localPushNotificationsArray() : std::vector<KTLocalPushNotificationConfigurator>{};
}

std::vector<KTTasksListModel::Task> FakeTaskListModel::filteredActiveTasks() const {
    ++filteredReads;
    std::vector<Task> tasks;
    for (const auto& id : shown_)
        tasks.push_back(tasks_.at(id));
    return tasks;
}

std::uint64_t FakeTaskListModel::completedPomodorosCountToday() const {
    auto c = container();
    return c ? c->completedPomodorosCountToday() : 0;
}

void FakeTaskListModel::addTaskWithCheckAndCompletion(
    std::function<void(std::optional<std::string>)> completion) {
    // The completion runs before this method returns, here with no id and with the list unchanged.
    if (refusesNewTasks) return completion(std::nullopt);
    // The number is the task count plus one: with two tasks stored, the new id is "new-3".
    const std::string id = "new-" + std::to_string(tasks_.size() + 1);
    addFakeTask({id, "New Task", true, false});
    completion(id);
}

void FakeTaskListModel::setTaskTitle(const std::string& id, const std::string& title) {
    auto found = tasks_.find(id);
    if (found != tasks_.end()) found->second.localizedTitle = title;
}

std::optional<KTTasksListModel::TaskProgress> FakeTaskListModel::taskProgress(const std::string& id) const {
    // An unknown task has no progress at all, while a known one without an entry gets a default
    // TaskProgress.
    if (!tasks_.count(id)) return std::nullopt;
    auto found = progress.find(id);
    return found == progress.end() ? TaskProgress{} : found->second;
}

void FakeTaskListModel::saveInCSVAtPath(const std::string& path,
                                        std::function<void(std::optional<std::string>)> completion) {
    exportPaths.push_back(path);
    completion(exportError);
}

void FakeTaskListModel::removeFakeTask(const std::string& id) {
    tasks_.erase(id);
    std::erase(shown_, id);
}

FakeRootModel::FakeRootModel()
    : root_(ZKTreeItem::create<ZKTreeItem>()), settings_(ZKTreeItem::create<KTAppSettings>()),
      hvSettings_(ZKTreeItem::create<HVAppSettings>()), list_(ZKTreeItem::create<FakeTaskListModel>()) {
    root_->setNeedsReloading(false);
    root_->setIsGroup(true);
    // The list holds a plain pointer; settings_ is declared before list_ and so is released after
    // it.
    list_->settings = settings_.get();
    list_->addChild(ZKTreeItem::create<KTPomodorosContainer>());
    root_->addChild(hvSettings_);
    root_->addChild(settings_);
    root_->addChild(list_);
}

FakeRootModel::~FakeRootModel() {
    // item() shares ownership of the root, so the tree can outlive this object; the notifier is
    // detached first.
    root_->setEventsNotifier(nullptr);
}

bool FakeRootModel::shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem& item, const std::string& key,
                                                                const Value&, const Value&) const {
    auto* timer = dynamic_cast<KTPomodoroTimer*>(&item);
    return !(timer && key == "startTimeStamp" && timer->completionState() == ZKTimerState::Idle);
}
