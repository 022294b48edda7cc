#pragma once

#include <memory>
#include <optional>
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
    // The tags of the tags container: the id of the first tag of exactly that title, the title of
    // the tag of that id (none when unknown), making a tag, and the news of a new link.
    virtual std::optional<std::string> taskIDOfTagWithTitle(const KTTask&, const std::string&) { return {}; }
    virtual std::optional<std::string> taskTitleOfTagWithID(const KTTask&, const std::string&) { return {}; }
    virtual void taskAddTagWithTitle(KTTask&, const std::string&) {}
    virtual void taskDidAddLinkForTagWithID(KTTask&, const std::string&) {}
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
