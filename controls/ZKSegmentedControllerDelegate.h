#pragma once

#include <QtGlobal>

class ZKSegmentedController;

// Hears of each selection the user made (also of a click on the selected segment).
class ZKSegmentedControllerDelegate {
  public:
    virtual ~ZKSegmentedControllerDelegate() = default;
    virtual void segmentControllerDidSelectSegmentWithIndex(ZKSegmentedController*, qint64) {}
};
