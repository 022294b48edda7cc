/*
 * Answers the control's questions while it builds its row: the count first, then both colours for
 * each index below it.
 */
#pragma once

#include <QColor>
#include <cstddef>

class ZKColorSegmentControl;

// Supplies the circles of a ZKColorSegmentControl.
class ZKColorSegmentControlDataSource {
  public:
    virtual ~ZKColorSegmentControlDataSource() = default;
    // Asked only during a build, so a changed count or colour shows after the next setDataSource.
    virtual std::size_t numberOfSegmentsForSegmentControl(ZKColorSegmentControl* control) = 0;
    virtual QColor colorSegmentControlColorForSegmentAtIndex(ZKColorSegmentControl* control,
                                                             std::size_t index) = 0;
    virtual QColor colorSegmentControlBorderColorForSegmentAtIndex(ZKColorSegmentControl* control,
                                                                   std::size_t index) = 0;
};
