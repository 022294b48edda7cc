#pragma once

#include "screens/KTCountPopoverContent.h"

#include <QPointer>
#include <functional>
#include <optional>

class QLabel;

// Stands in for the interval-count editor until it is built: the task's count as the row shows
// it, read again on each reload; a task gone meanwhile shows nothing.
class KTCountPopoverStandIn : public KTCountPopoverContent {
  public:
    // The count text the task's row shows; nullopt when the task is gone.
    using CountLookup = std::function<std::optional<std::string>(const std::string& taskId)>;

    KTCountPopoverStandIn(std::string taskId, CountLookup lookup);
    ~KTCountPopoverStandIn() override;

    QWidget* view() override;
    void reloadView() override;

    static KTCountPopoverContentFactory factory(CountLookup lookup);

  private:
    std::string taskId_;
    CountLookup lookup_;
    QPointer<QLabel> label_;
};
