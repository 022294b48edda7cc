#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTAppSettings;
class KTTask;
class KTTasksList;

// What the task list asks of the persisted root. A list without a call-back gets the none answers.
class KTTasksListCallBack {
  public:
    virtual ~KTTasksListCallBack() = default;

    virtual std::optional<std::string> searchString() { return {}; }
    virtual bool tasksListShouldHideOther(const KTTasksList&) { return false; }
    virtual KTAppSettings* tasksList_appSettings(const KTTasksList&) { return nullptr; }
    virtual void
    tasksListTasksArrayWasAutomaticallyMovedToUrgent(const KTTasksList&,
                                                     const std::vector<std::shared_ptr<KTTask>>&) {}
};
