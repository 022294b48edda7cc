#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTLocalDataTreeItem;
class KTTask;

// What the persisted root asks of the shell's root controller.
class KTLocalDataTreeItemDataSource {
  public:
    virtual ~KTLocalDataTreeItemDataSource() = default;

    // The task screen's current search text.
    virtual std::optional<std::string> localDataTreeItem_searchString(const KTLocalDataTreeItem&) = 0;
    // Optional: the tasks just moved to urgent; the report ends at the root without it.
    virtual bool respondsToTasksArrayWasAutomaticallyMovedToUrgent() const { return false; }
    virtual void
    localDataTreeItemTasksArrayWasAutomaticallyMovedToUrgent(KTLocalDataTreeItem&,
                                                             const std::vector<std::shared_ptr<KTTask>>&) {}
};
