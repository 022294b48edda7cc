/*
 * Stores a colour and fills the widget with it, repainting on each change.
 */
#include "controls/ZKColorView.h"

#include <QPainter>

void ZKColorView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void ZKColorView::paintEvent(QPaintEvent*) {
    if (backgroundColor_.isValid()) QPainter(this).fillRect(rect(), backgroundColor_);
}
