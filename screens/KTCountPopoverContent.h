#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

// What the interval-count popover of a task row carries. The screen holds one per opened popover
// and drops it when the popover closes; the content reaches the task by id only, so a task gone
// meanwhile is found missing rather than touched.
class KTCountPopoverContent {
  public:
    virtual ~KTCountPopoverContent() = default;
    // The view the popover shows; owned by the content.
    virtual QWidget* view() = 0;
    // Reads the task again (each update of the screen asks).
    virtual void reloadView() = 0;
};

// Makes the content for the task with that id.
using KTCountPopoverContentFactory =
    std::function<std::unique_ptr<KTCountPopoverContent>(const std::string& taskId)>;
