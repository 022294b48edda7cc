#include "screens/logic/KTTasksViewControllerLogic.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTasksList.h"

// Reordering To Do by drag and drop, the context menu and the interval-count editor's calls.

void KTTasksViewControllerLogic::requestDrag(std::size_t row,
                                             std::function<void(std::optional<std::string>)> answer) {
    if (state_ != ToDo || !canSelectRow(row)) return answer(std::nullopt);
    const std::string taskId = rows_[row].taskId;
    if (!delegate_) return answer(taskId);
    std::weak_ptr<char> alive = alive_;
    delegate_->tasksViewControllerShouldReorderTasks([alive, taskId, answer](bool allowed) {
        answer(allowed && alive.lock() ? std::optional(taskId) : std::nullopt);
    });
}

bool KTTasksViewControllerLogic::validateDrop(std::size_t row, bool onRow) const {
    return !onRow && state_ == ToDo && row <= rows_.size();
}

std::pair<std::shared_ptr<KTTask>, bool> KTTasksViewControllerLogic::dropTarget(std::size_t s,
                                                                                std::size_t t) const {
    // Never below a shown "Other" row.
    const bool otherLast = !rows_.empty() && rows_.back().task->isDefaultTask();
    if (t > rows_.size() || (otherLast && t == rows_.size())) return {};
    if (t < s) return {rows_[t].task, true};
    if (t == 0 || t - 1 == s) return {};
    return {rows_[t - 1].task, false};
}

bool KTTasksViewControllerLogic::acceptDrop(const std::optional<std::vector<std::string>>& ids,
                                            std::size_t row) {
    KTTasksList* list = tasksList();
    if (!list) return false;
    // Resolved from the rows as shown, before the search is cleared and the rows change.
    std::shared_ptr<KTTask> moved;
    std::pair<std::shared_ptr<KTTask>, bool> target;
    bool refused = !ids;
    for (const auto& id : ids.value_or(std::vector<std::string>{})) {
        if (id == KTTask::defaultTaskID()) {
            refused = true;
            break;
        }
        if (!list->taskByID(id)) continue;
        // A task no longer in the rows shown (done meanwhile, or Done shown) moves nothing.
        const auto s = state_ == ToDo ? rowOfTask(id) : std::nullopt;
        if (s) {
            // By id: the rows may hold tasks of a list replaced or changed since they were read.
            moved = list->taskByID(id);
            target = dropTarget(*s, row);
            if (target.first) target.first = list->taskByID(target.first->ID());
        }
        break;
    }
    clearSearch();
    if (refused) return false;
    if (moved && target.first) list->moveTasksToTaskAboveFlag(moved, target.first, target.second);
    update();
    view_.tasksViewFocusTable();
    return true;
}

std::optional<KTTasksMenu> KTTasksViewControllerLogic::contextMenu(std::optional<std::size_t> row) const {
    if (isEditing()) return std::nullopt;
    KTTasksMenu menu;
    if (row && canSelectRow(*row)) {
        menu.row = row;
        menu.taskId = rows_[*row].taskId;
    }
    const KTTask* task = menu.row ? rows_[*row].task.get() : nullptr;
    const bool done = task && task->isCompleted();
    const bool actsOnTask = task && !task->isDefaultTask();
    const KTAppSettings* settings = appSettings();
    using A = KTTasksMenuAction;
    const KTTasksMenuItem separator{A::Separator, {}, true};
    if (!done) menu.items.push_back({A::Start, "Start_context_action", task != nullptr});
    menu.items.push_back({A::Done, titleForDoneButton(), actsOnTask});
    menu.items.push_back(separator);
    if (!done) {
        menu.items.push_back({A::Paste, "Paste", true});
        menu.items.push_back(separator);
    }
    menu.items.push_back({A::Delete, "Delete", actsOnTask});
    menu.items.push_back(separator);
    menu.items.push_back({A::ShowHideDetails, isDetailsShown() ? "Hide Details" : "Show Details", true});
    menu.items.push_back(
        {A::ShowOtherTask,
         settings && settings->isDefaultTaskVisible() ? "Hide task \"Other\"" : "Show task \"Other\"", true});
    return menu;
}

void KTTasksViewControllerLogic::performMenuAction(KTTasksMenuAction action,
                                                   const std::optional<std::string>& taskId) {
    using A = KTTasksMenuAction;
    switch (action) {
    case A::Start:
        if (taskId) taskCellStartAction(*taskId);
        break;
    case A::Done:
        // Only the toggle the menu offered: a task done or reopened meanwhile is left as it is.
        if (auto task = taskId ? taskByID(*taskId) : nullptr; task && task->isCompleted() == (state_ == Done))
            taskCellDoneAction(*taskId);
        break;
    case A::Paste:
        taskCellPasteAction(taskId);
        break;
    case A::Delete:
        if (taskId) taskCellDeleteAction(*taskId);
        break;
    case A::ShowHideDetails:
        showHideDetailsButtonDidPress();
        break;
    case A::ShowOtherTask:
        if (KTAppSettings* settings = appSettings()) {
            settings->setIsDefaultTaskVisible(!settings->isDefaultTaskVisible());
            // The list follows the setting through the root; a list without one would not.
            if (KTTasksList* list = tasksList()) list->clearCahedListsWithOther();
            update();
        }
        break;
    case A::Separator:
        break;
    }
}

void KTTasksViewControllerLogic::countEditorDidChange() {
    if (!deferReloadWhileEditing()) reloadTable();
}

void KTTasksViewControllerLogic::countEditorDidClose() {
    if (deferReloadWhileEditing()) return;
    breakAdjustParametrs();
    reloadTable();
}
