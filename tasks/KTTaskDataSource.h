#pragma once

#include <memory>
#include <string>
#include <vector>

class KTPomodoro;
class KTTask;

// What a task asks of its list (the task container answers it). Every answer has a neutral
// default, so that a source implements what it serves.
class KTTaskDataSource {
  public:
    virtual ~KTTaskDataSource() = default;

    // The recorded intervals of the task, in the interval container's order.
    virtual std::vector<std::shared_ptr<KTPomodoro>> taskPomodorosArray(const KTTask&) { return {}; }
    // Told after the task was made urgent because a task it waited for was completed.
    virtual void taskWasAutomaticallyMovedToUrgent(KTTask&) {}
};

// Where a task hands the intervals recorded for it (its parent, the task container).
class KTTaskDelegate {
  public:
    virtual ~KTTaskDelegate() = default;

    // Places a record whose parentTaskID is already the task's id.
    virtual void taskAddPomodoro(KTTask&, const std::shared_ptr<KTPomodoro>&) {}
    virtual void taskAddPomodorosCountForTaskWithID(KTTask&, long long, const std::string&) {}
};
