#pragma once

#include <QPointF>

class KTBarChartView;

class KTBarChartViewDelegate {
  public:
    virtual ~KTBarChartViewDelegate() = default;
    // A real bar was clicked; `point` is its tip in the view's coordinates.
    virtual void barchartViewSelectChartWithIndexAtPoint(KTBarChartView& view, long index, QPointF point) = 0;
};
