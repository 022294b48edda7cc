#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTPomodoro;
class KTTask;
class KTTasksContainer;

// What the task container asks of its parent, the task list. Every answer has a neutral default.
class KTTasksContainerDataSource {
  public:
    virtual ~KTTasksContainerDataSource() = default;

    virtual std::vector<std::shared_ptr<KTPomodoro>> taskPomodorosArray(const KTTask&) { return {}; }
    // Whether the default task is left out of the to-do lists.
    virtual bool tasksContainerShouldHideOther(const KTTasksContainer&) { return false; }
    // The task screen's current search text.
    virtual std::optional<std::string> tasksContainer_searchString(const KTTasksContainer&) { return {}; }
};

// Where the task container hands what its tasks ask for.
class KTTasksContainerDelegate {
  public:
    virtual ~KTTasksContainerDelegate() = default;

    virtual void taskContainerAddPomodoro(KTTasksContainer&, const std::shared_ptr<KTPomodoro>&) {}
    virtual void taskContainerAddPomodorosCountForTaskWithID(KTTasksContainer&, long long,
                                                             const std::string&) {}
    virtual void
    taskContainerTasksArrayWasAutomaticallyMovedToUrgent(KTTasksContainer&,
                                                         const std::vector<std::shared_ptr<KTTask>>&) {}
    // A batch of changes ended (KTTasksContainer::performBatch); the caches are up to date again.
    virtual void taskContainerDidEndBatch(KTTasksContainer&) {}
};
