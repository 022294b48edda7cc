#pragma once

#include <cstddef>

class ZKColorSegmentControl;

// Hears of every click on a circle, with the index it selected (NotFound when it cleared it).
class ZKColorSegmentControlDelegate {
  public:
    virtual ~ZKColorSegmentControlDelegate() = default;
    virtual void colorSegmentControlDidSelectSegmentAtIndex(ZKColorSegmentControl* control,
                                                            std::size_t index) = 0;
};
