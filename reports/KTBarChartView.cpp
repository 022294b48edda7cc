/*
 * Draws the bar chart and turns mouse input into panning or a bar click. Painting and hit tests
 * work on a snapshot of the data source, so changed data shows only after configureHost or
 * reloadHost. The layout is not stored: geometry() rebuilds it from the snapshot, the widget's
 * size and location_ for each paint, drag step and click, which keeps what is drawn and what is
 * hit in agreement. A drag changes only location_ and asks for a repaint.
 */
#include "reports/KTBarChartView.h"

#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "reports/KTBarChartViewDataSource.h"
#include "reports/KTBarChartViewDelegate.h"
#include "reports/ReportColors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Pixels, sideways plus vertical, that the pointer must exceed before a press becomes a drag: 2
// across and 1 down make 3 and still count as a click.
constexpr double kDragThreshold = 3;

// NaN and infinities become 0 here, before they can reach the layout or the painter.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

QRectF toQt(const ChartGeometry::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// A bar with its tip corners rounded; a bar lower than the radius rounds less.
QPainterPath barPath(const QRectF& bar) {
    // Half the width is the limit at which the two corners meet: a bar 6 wide rounds by 3 at most.
    // A bar of height 0 gets radius 0 and collapses to a flat line.
    const double radius = std::min({ChartGeometry::BarChart::kCornerRadius, bar.width() / 2, bar.height()});
    QPainterPath path;
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + radius);
    path.quadTo(bar.topLeft(), QPointF(bar.left() + radius, bar.top()));
    path.lineTo(bar.right() - radius, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + radius));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

KTBarChartView::KTBarChartView(QWidget* parent) : QWidget(parent), font_(systemFont(12)) {}

void KTBarChartView::configureHost() {
    readDataSource();
    location_ = 0;
    update();
}

void KTBarChartView::reloadHost() {
    readDataSource();
    update();
}

void KTBarChartView::readDataSource() {
    // Starting from an empty snapshot means that a missing data source leaves no bars or labels of
    // the previous build behind.
    data_ = {};
    if (!dataSource_) return;
    const long records = std::max(0L, dataSource_->numberOfRecords());
    for (long index = 0; index < records; ++index) {
        // Values and labels are appended in step, so one index serves both lists. Negative values
        // are drawn as 0.
        data_.values.push_back(std::max(0.0, finiteOrZero(dataSource_->numberForPlotRecordIndex(index))));
        data_.labels.append(dataSource_->dateStringForRecord(index));
    }
    const QFontMetricsF metrics(font_);
    for (const QString& label : data_.labels)
        data_.longestLabelWidth = std::max(data_.longestLabelWidth, metrics.horizontalAdvance(label));
    // The clamp needs its upper bound to be no lower than 0, which the max on the record count
    // ensures. With 7 records, a day count of 31 becomes 7.
    data_.realBars = std::size_t(std::clamp(dataSource_->countDay(), 0L, records));
    data_.maxValue = std::max(0.0, finiteOrZero(dataSource_->maxValueForAxe(0)));
    // Unlike the values and the maximum, a negative goal is kept; paintGoal leaves out a line that
    // falls outside the plot.
    data_.goal = finiteOrZero(dataSource_->goalValue());
    data_.dateTitle = dataSource_->titleForAxe(1);
}

ChartGeometry::BarChart KTBarChartView::geometry() const {
    const QFontMetricsF metrics(font_);
    ChartGeometry::BarChart::Input input;
    input.width = width();
    input.height = height();
    input.realBars = data_.realBars;
    input.records = data_.values.size();
    input.firstLabelWidth = data_.labels.isEmpty() ? 0 : metrics.horizontalAdvance(data_.labels.first());
    // Truncating first keeps the formatting from rounding up: 12.7 is measured as "12", not "13".
    input.maxValueLabelWidth = metrics.horizontalAdvance(QString::number(std::trunc(data_.maxValue), 'f', 0));
    input.maxValue = data_.maxValue;
    input.longestLabelWidth = data_.longestLabelWidth;
    input.textHeight = metrics.height();
    ChartGeometry::BarChart chart(input);
    chart.setLocation(location_);
    return chart;
}

void KTBarChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorNamed("reprots_chart_back_color", Qt::white));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font_);
    // One layout serves all four steps, and their order sets the overlap: bars cover the grid, and
    // the target line lies over the bars.
    const ChartGeometry::BarChart chart = geometry();
    paintGrid(painter, chart);
    paintBars(painter, chart);
    paintGoal(painter, chart);
    paintDateAxis(painter, chart);
}

void KTBarChartView::paintGrid(QPainter& painter, const ChartGeometry::BarChart& chart) const {
    // The value axis itself is hidden: no numbers, no title, only its grid.
    const QRectF plot = toQt(chart.plotArea());
    painter.setPen(QPen(colorNamed("reports_grid_color", whiteColor(0.9375)), 1));
    for (double value : chart.gridValues()) {
        const double y = chart.yForValue(value);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void KTBarChartView::paintBars(QPainter& painter, const ChartGeometry::BarChart& chart) const {
    const QRectF plot = toQt(chart.plotArea());
    // Saved so that the clip, which would cut off the date labels, ends with the bars.
    painter.save();
    // A bar taller than the axis is cut at the top, not drawn far outside the view.
    painter.setClipRect(plot.adjusted(0, -1, 0, 1));
    painter.setPen(QPen(colorNamed("reports_bar_border_color", QColor::fromRgbF(0.53515625f, 0.84375f, 189.f / 255)), 1));
    painter.setBrush(colorNamed("reports_bar_color", QColor::fromRgbF(0.578125f, 0.90625f, 0.78125f)));
    const double location = chart.location();
    // Only bars near the visible range are drawn, with spare ones for those partly in view. At
    // location 4.6 with 7 visible bars, the loop runs from 3 up to, but not including, 13, or to
    // the end of the values. The max keeps a negative number out of the unsigned conversion.
    const std::size_t first = std::size_t(std::max(0.0, std::floor(location) - 1));
    const std::size_t last = std::min(data_.values.size(), first + chart.visibleBars() + 3);
    for (std::size_t index = first; index < last; ++index) {
        QRectF bar = toQt(chart.barRect(index, data_.values[index]));
        // Lowers an overlong bar's top to the clip's upper edge, so its rounded tip still shows
        // there.
        bar.setTop(std::max(bar.top(), plot.top() - 1));
        painter.drawPath(barPath(bar));
    }
    painter.restore();
}

void KTBarChartView::paintGoal(QPainter& painter, const ChartGeometry::BarChart& chart) const {
    // Besides having nothing to mark, an empty list would make size() - 1 below wrap round to a
    // huge index.
    if (data_.values.empty()) return;
    const QRectF plot = toQt(chart.plotArea());
    // On one whole row of pixels, so that it is as sharp wherever the plot puts it.
    const double y = std::floor(chart.yForValue(data_.goal)) + 0.5;
    if (y < plot.top() || y > plot.bottom()) return;
    QPen pen(colorNamed("reports_target_line_color", colorWithHEX(0xFF6D63)), 1);
    // Dash lengths count in pen widths; at width 1 that is 10 pixels drawn and 6 left blank.
    pen.setDashPattern({10, 6});
    painter.save();
    painter.setClipRect(plot);
    painter.setPen(pen);
    const double left = std::max(plot.left(), chart.xForBar(0));
    const double right = std::min(plot.right(), chart.xForBar(double(data_.values.size() - 1)));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.restore();
}

void KTBarChartView::paintDateAxis(QPainter& painter, const ChartGeometry::BarChart& chart) const {
    const QRectF plot = toQt(chart.plotArea());
    const QFontMetricsF metrics(font_);
    const QColor axisColor = colorNamed("reports_axis_color", whiteColor(170.0 / 255));
    painter.setPen(QPen(axisColor, 2));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    painter.setPen(colorNamed("reports_axis_text_color", whiteColor(115.0 / 255)));
    for (qsizetype index = 0; index < data_.labels.size(); ++index) {
        const QString& label = data_.labels[index];
        const ChartGeometry::Point anchor = chart.labelAnchor(std::size_t(index));
        // Bars panned out of the plot lose their labels too, judged by the anchor alone, so a
        // label whose anchor is inside may still reach past the plot's left edge.
        if (label.isEmpty() || anchor.x < plot.left() || anchor.x > plot.right()) continue;
        const double labelWidth = metrics.horizontalAdvance(label);
        painter.save();
        // The origin moves to the anchor before the rotation, so each label turns about its own
        // end point; the save and restore keep these transforms from adding up.
        painter.translate(anchor.x, anchor.y + ChartGeometry::BarChart::kLabelGap);
        // Turned by 45 degrees so that the text ends under its bar.
        painter.rotate(-45);
        // The box ends at x = 0 and is centred on y = 0, so the right-aligned text finishes at the
        // anchor and runs down to the left from it.
        painter.drawText(QRectF(-labelWidth, -metrics.height() / 2, labelWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
        painter.restore();
    }
    painter.setPen(colorNamed("reports_axis_title_color", whiteColor(170.0 / 255)));
    painter.drawText(toQt(chart.dateTitleArea()), Qt::AlignCenter, data_.dateTitle);
}

void KTBarChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressPos_ = lastPos_ = event->position();
    // Cleared at each left press, or the click after a drag would be ignored.
    dragged_ = false;
}

void KTBarChartView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPointF pos = event->position();
    // Measured from the press, not from the last move, and never reset during the press: a drag
    // that returns to its start is still no click.
    if ((pos - pressPos_).manhattanLength() > kDragThreshold) dragged_ = true;
    if (!dragged_) return;
    // Only the sideways part of a drag moves the chart.
    ChartGeometry::BarChart chart = geometry();
    // lastPos_ stays at the press point until the drag begins, so the first step makes up the
    // whole distance: pressed at 100, a move to 102 does nothing and one to 105 pans by 5.
    chart.panByPixels(pos.x() - lastPos_.x());
    // Read back from the layout, not summed here, so that location_ holds the position the chart
    // really took.
    location_ = chart.location();
    lastPos_ = pos;
    update();
}

void KTBarChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (dragged_) return;
    const ChartGeometry::BarChart chart = geometry();
    const QPointF pos = event->position();
    // The bar is looked up where the button is released, which may be up to the drag threshold
    // away from the press.
    const std::optional<std::size_t> index = chart.barAt({pos.x(), pos.y()});
    if (!index || !delegate_) return;
    const ChartGeometry::Rect bar = chart.barRect(*index, data_.values[*index]);
    // The middle of the bar's top edge; for a bar taller than the axis, the plot's top, where the
    // drawn bar is cut.
    const QPointF tip(bar.x + bar.width / 2, std::max(bar.y, chart.plotArea().y));
    delegate_->barchartViewSelectChartWithIndexAtPoint(*this, long(*index), tip);
}
