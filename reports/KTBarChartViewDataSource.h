#pragma once

#include <QString>

// What the bar chart draws, asked at every build.
class KTBarChartViewDataSource {
  public:
    virtual ~KTBarChartViewDataSource() = default;
    // Every bar, the empty ones after the period included.
    virtual long numberOfRecords() const = 0;
    // The real bars (they set how many bars are shown at once).
    virtual long countDay() const = 0;
    virtual double numberForPlotRecordIndex(long index) const = 0;
    // The label under the bar; empty for the bars after the period.
    virtual QString dateStringForRecord(long index) const = 0;
    // 0: the value axis.
    virtual double maxValueForAxe(int axis) const = 0;
    // 0: the value axis title, 1: the date axis title.
    virtual QString titleForAxe(int axis) const = 0;
    // The height of the target line in the bars' units.
    virtual double goalValue() const = 0;
};
