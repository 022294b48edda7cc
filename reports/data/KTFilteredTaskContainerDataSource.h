#pragma once

#include <memory>

class HVFilterObject;
class KTFilteredTaskContainer;
class KTTask;
class KTTasksList;

// What the report's task view reads anew on every question.
class KTFilteredTaskContainerDataSource {
  public:
    virtual ~KTFilteredTaskContainerDataSource() = default;
    virtual HVFilterObject* filterObjectForTaskContainer(const KTFilteredTaskContainer&) = 0;
    virtual KTTasksList* taskListForTaskContainer(const KTFilteredTaskContainer&) = 0;
    // The task the report is limited to; null for all tasks.
    virtual std::shared_ptr<KTTask> selectedTaskForTaskContainer(const KTFilteredTaskContainer&) = 0;
};
