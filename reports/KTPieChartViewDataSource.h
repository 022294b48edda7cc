#pragma once

#include <QColor>

class KTPieChartView;

// The slices the pie draws, asked at every build.
class KTPieChartViewDataSource {
  public:
    virtual ~KTPieChartViewDataSource() = default;
    virtual long numberOfRecords(const KTPieChartView& view) const = 0;
    virtual QColor pieChartViewColorForRecordIndex(const KTPieChartView& view, long index) const = 0;
    // The slice's share of the whole, 0 to 1.
    virtual double numberForPlotRecordIndex(long index) const = 0;
};
