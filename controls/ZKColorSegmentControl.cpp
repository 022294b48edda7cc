/*
 * Builds one child circle per segment from the data source and keeps a single selected index that
 * the circles mirror. A click travels from the circle to this control, which updates the index and
 * all circles before telling its delegate. Setting a data source discards the old circles but
 * keeps the index, so the selection carries over to the new row.
 */
#include "controls/ZKColorSegmentControl.h"

#include "controls/ViewHelpers.h"
#include "controls/ZKColorCircleView.h"
#include "controls/ZKColorSegmentControlDataSource.h"
#include "controls/ZKColorSegmentControlDelegate.h"

#include <QEvent>

ZKColorSegmentControl::ZKColorSegmentControl(QWidget* parent) : QWidget(parent) {
    configureControl();
}

void ZKColorSegmentControl::setDataSource(ZKColorSegmentControlDataSource* dataSource) {
    dataSource_ = dataSource;
    for (ZKColorCircleView* circle : colorCirclesArray_)
        removeFromSuperview(circle);
    colorCirclesArray_.clear();
    configureControl();
}

void ZKColorSegmentControl::configureControl() {
    const std::size_t n = dataSource_ ? dataSource_->numberOfSegmentsForSegmentControl(this) : 0;
    const double side = height();
    // Each circle gets half a gap on both sides: width 200, height 30 and 4 segments give a
    // spacing of 20 and x = 10, 60, 110, 160. A control that is too narrow gives a negative
    // spacing, and the circles overlap.
    const double spacing = n ? (width() - n * side) / n : 0;
    for (std::size_t i = 0; i < n; ++i) {
        auto* circle = new ZKColorCircleView(this);
        circle->setGeometry(qRound(spacing / 2 + i * (spacing + side)), 0, height(), height());
        circle->setBorderType(borderType_);
        circle->setColor(dataSource_->colorSegmentControlColorForSegmentAtIndex(this, i));
        circle->setBorderColor(dataSource_->colorSegmentControlBorderColorForSegmentAtIndex(this, i));
        circle->setBorderCircelWidth(3);
        circle->setIndex(i);
        circle->setSelected(false);
        circle->setDelegate(this);
        circle->setBackgroundColor(Qt::transparent);
        // Children added to a parent that is already visible stay hidden until shown.
        circle->show();
        colorCirclesArray_.push_back(circle);
    }
    // Setting a data source also re-enables a disabled control.
    setEnabled(true);
    setSelectedIndex(selectedIndex_);
}

// An index that matches no circle, such as NotFound, deselects them all. Each circle repaints even
// if its state is unchanged, which changeEvent relies on.
void ZKColorSegmentControl::setSelectedIndex(std::size_t index) {
    selectedIndex_ = index;
    for (ZKColorCircleView* circle : colorCirclesArray_)
        circle->setSelected(circle->index() == index);
}

void ZKColorSegmentControl::setBorderType(int type) {
    borderType_ = type;
    for (ZKColorCircleView* circle : colorCirclesArray_)
        circle->setBorderType(type);
}

void ZKColorSegmentControl::colorCircleViewDidSelect(ZKColorCircleView* circle) {
    const std::size_t index = circle->isSelected() ? NotFound : circle->index();
    setSelectedIndex(index);
    if (delegate_) delegate_->colorSegmentControlDidSelectSegmentAtIndex(this, index);
}

void ZKColorSegmentControl::changeEvent(QEvent* event) {
    // The circles follow the control's enabled state by themselves; their drawing needs a refresh.
    if (event->type() == QEvent::EnabledChange) setSelectedIndex(selectedIndex_);
    QWidget::changeEvent(event);
}
