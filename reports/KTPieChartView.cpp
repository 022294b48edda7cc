/*
 * Draws pie slices from shares and colours that configurateHost copies out of the data source.
 * Painting works from those copies alone, so it never calls the data source; after new data
 * configurateHost has to run again.
 */
#include "reports/KTPieChartView.h"

#include "platform/desktop/ZKColors.h"
#include "reports/KTPieChartViewDataSource.h"
#include "reports/data/ChartGeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

KTPieChartView::KTPieChartView(QWidget* parent) : QWidget(parent) {}

void KTPieChartView::configurateHost() {
    shares_.clear();
    colors_.clear();
    if (dataSource_) {
        const long count = dataSource_->numberOfRecords(*this);
        for (long index = 0; index < count; ++index) {
            const double share = dataSource_->numberForPlotRecordIndex(index);
            // A share that is not a finite number counts as 0, since clamp would let NaN through.
            // The record still gets its entry, which keeps shares_ and colors_ in step by index.
            shares_.push_back(std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0);
            colors_.push_back(dataSource_->pieChartViewColorForRecordIndex(*this, index));
        }
    }
    update();
}

void KTPieChartView::paintEvent(QPaintEvent*) {
    const ChartGeometry::Pie pie = ChartGeometry::pieLayout(width(), height(), shares_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(lightGrayColor(), 0.2));
    // The square around the circle: a centre of 150 and a radius of 60 give a left edge of 90 and
    // a side of 120.
    const QRectF circle(pie.centre.x - pie.radius, pie.centre.y - pie.radius, 2 * pie.radius, 2 * pie.radius);
    for (std::size_t index = 0; index < pie.slices.size(); ++index) {
        const ChartGeometry::PieSlice& slice = pie.slices[index];
        painter.setBrush(colors_[index]);
        // Qt counts angles in sixteenths of a degree.
        painter.drawPie(circle, int(std::lround(slice.startDegrees * 16)), int(std::lround(slice.spanDegrees * 16)));
    }
}
