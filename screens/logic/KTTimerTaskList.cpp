/*
 * Keeps the pop-up's tasks as a copy taken from the model. refresh decides whether that copy still
 * holds and build replaces it together with the selection data, so the getters answer from the
 * last refresh and not from the live model.
 */
#include "screens/logic/KTTimerTaskList.h"

#include <algorithm>

bool KTTimerTaskList::refresh(const KTTasksListModel* model) {
    if (!model) {
        const bool changed = !valid_ || model_;
        // Carried over the reset below, which would set the count back to 0 and let a reader take
        // its old copy for the current one.
        const std::uint64_t builds = builds_ + (changed ? 1 : 0);
        *this = {};
        valid_ = true;
        builds_ = builds;
        return changed;
    }
    // Only the model's address and selected id are compared; a changed task shows up only after
    // invalidate.
    if (valid_ && model == model_ && model->selectedTaskId() == selectedId_) return false;
    build(*model);
    return true;
}

void KTTimerTaskList::build(const KTTasksListModel& model) {
    valid_ = true;
    ++builds_;
    model_ = &model;
    selectedId_ = model.selectedTaskId();
    tasks_ = model.filteredActiveTasks();
    selectedIndex_.reset();
    defaultSelected_ = false;

    auto withId = [&](const Task& task) { return task.id == selectedId_; };
    if (!selectedId_.empty() && std::none_of(tasks_.begin(), tasks_.end(), withId)) {
        if (auto hidden = model.taskByID(selectedId_)) tasks_.insert(tasks_.begin(), *hidden);
    }
    if (selectedId_.empty()) return;

    auto found = std::find_if(tasks_.begin(), tasks_.end(), withId);
    if (found == tasks_.end())
        found =
            std::find_if(tasks_.begin(), tasks_.end(), [](const Task& task) { return task.isDefaultTask; });
    if (found != tasks_.end()) selectedIndex_ = static_cast<std::size_t>(found - tasks_.begin());
    // Asked of the model, not of the row found above: when an unknown id falls back to the default
    // task's row, this stays false.
    if (auto selected = model.taskByID(selectedId_)) defaultSelected_ = selected->isDefaultTask;
}

const KTTimerTaskList::Task* KTTimerTaskList::taskAtIndex(std::size_t index) const {
    return index < tasks_.size() ? &tasks_[index] : nullptr;
}

bool KTTimerTaskList::offersEntry() const {
    return tasks_.empty() || (tasks_.size() == 1 && tasks_.front().isDefaultTask);
}
