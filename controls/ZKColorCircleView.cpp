/*
 * Paints a ring and a disc over the inherited background, and hands clicks to the delegate. The
 * circle never changes its own selection on a click: the delegate decides and calls setSelected,
 * which repaints.
 */
#include "controls/ZKColorCircleView.h"

#include "controls/YUpGeometry.h"
#include "controls/ZKColorCircleViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ZKColorCircleView::ZKColorCircleView(QWidget* parent) : ZKColorView(parent) {}

void ZKColorCircleView::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ZKColorCircleView::setBorderType(int type) {
    borderType_ = type;
    update();
}

void ZKColorCircleView::paintEvent(QPaintEvent* event) {
    ZKColorView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const QPointF centre(w / 2, h / 2);
    const double R = std::min(w, h) / 2 - 1;
    const double b = borderCircelWidth_;
    const bool active = selected_ && isEnabled();

    // r1 is the ring's outer radius and r2, below, the disc's. In a 40 by 40 view with b = 3, R is
    // 19. Type 0 gives 19 and 16 when active, a 3-point ring, else 15 and 14. Type 1 gives 18 and
    // 14, selected or not, so its disc keeps its size. Other types fill the full 19.
    double r1 = R;
    if (borderType_ == 1)
        r1 = R - 1;
    else if (borderType_ == 0 && !active)
        r1 = R - (b + 1);

    // Type 0's ring is a full ellipse; the disc painted over it later leaves only the rim visible.
    if (borderType_ == 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(borderColor_);
        painter.drawEllipse(centre, r1, r1);
    } else if (borderType_ == 1 && active) {
        // The ring's square sits on whole points, counted from the bottom-left.
        const QRectF square(std::floor(centre.x() - r1), std::floor(h - centre.y() - r1), 2 * r1, 2 * r1);
        painter.setPen(QPen(borderColor_, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(YUpGeometry::toQt(square, h));
    }

    double r2 = r1;
    if (borderType_ == 1)
        r2 = r1 - (b + 1);
    else if (borderType_ == 0)
        r2 = active ? r1 - b : r1 - 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(centre, r2, r2);
}

void ZKColorCircleView::mousePressEvent(QMouseEvent* event) {
    if (isEnabled() && delegate_) delegate_->colorCircleViewDidSelect(this);
    event->accept();
}
