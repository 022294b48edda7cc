#pragma once

#include "shell/KTRootModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The timer screen's task pop-up list, Qt-free: the selected task first when the filter or the
// search hides it (or it is done), then the filtered To Do tasks in list order.
//
// Reading the list is O(n), and the pop-up asks for it once per element: the list is therefore
// kept and built again only when invalidated (the lists changed) or when the model's selection
// differs from the one it was built with.
class KTTimerTaskList {
  public:
    using Task = KTTasksListModel::Task;

    // The next refresh builds the list again.
    void invalidate() { valid_ = false; }
    // Brings the list up to date with the model (no model: an empty list); true when it was built
    // again.
    bool refresh(const KTTasksListModel* model);
    // Counts the builds: a reader that kept the tasks compares it to see whether they still hold.
    std::uint64_t builds() const { return builds_; }

    const std::vector<Task>& tasks() const { return tasks_; }
    std::size_t taskCount() const { return tasks_.size(); }
    // Null past the end.
    const Task* taskAtIndex(std::size_t index) const;
    // The model's selected id as of the last build; may be empty.
    const std::string& selectedTaskId() const { return selectedId_; }
    // The selected task's position; else the default task's; nullopt when the selection is empty
    // or neither is listed.
    std::optional<std::size_t> selectedIndex() const { return selectedIndex_; }
    // Whether the selected id is the default task's.
    bool isDefaultTaskSelected() const { return defaultSelected_; }
    // Empty, or holding only the default task: the pop-up offers inline entry instead.
    bool offersEntry() const;

  private:
    void build(const KTTasksListModel& model);

    bool valid_ = false;
    std::uint64_t builds_ = 0;
    const KTTasksListModel* model_ = nullptr;
    std::string selectedId_;
    std::vector<Task> tasks_;
    std::optional<std::size_t> selectedIndex_;
    bool defaultSelected_ = false;
};
