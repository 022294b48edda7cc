/*
 * Paints a plain background, choosing the default colour only when read, so an unset colour stays
 * stored as invalid.
 */
#include "controls/GUBackView.h"

#include <QPainter>

GUBackView::GUBackView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

QColor GUBackView::backColor() const {
    return backColorToFill_.isValid() ? backColorToFill_ : QColor::fromRgbF(0.97f, 0.97f, 0.97f);
}

void GUBackView::setBackColor(const QColor& color) {
    backColorToFill_ = color;
    update();
}

void GUBackView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), backColor());
}
