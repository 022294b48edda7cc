/*
 * Paints the rounded back of a button; each colour setter stores its value and asks for a repaint,
 * which reads both colours.
 */
#include "controls/ZKFlatButtonBackView.h"

#include "controls/YUpGeometry.h"

#include <QPainter>

ZKFlatButtonBackView::ZKFlatButtonBackView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZKFlatButtonBackView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ZKFlatButtonBackView::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void ZKFlatButtonBackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in from each side, so the stroke's outer half is not clipped: 100 by 30 gives a
    // box of 98 by 28.
    const QRectF box = YUpGeometry::toQt(QRectF(1, 1, width() - 2, height() - 2), height());
    // Stroked first, then filled: the fill covers the inner half of the edge.
    painter.setPen(QPen(borderColor_.isValid() ? borderColor_ : color_, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawRoundedRect(box, 5, 5);
}
