/*
 * Paints a field's box from two stored colours. Each setter only stores its colour and calls
 * update(), so several changes made before the next paint event end in one repaint.
 */
#include "controls/ZKSecureTextFieldBackView.h"

#include "controls/ControlDrawing.h"
#include "platform/desktop/ZKColors.h"

#include <QPainter>

ZKSecureTextFieldBackView::ZKSecureTextFieldBackView(QWidget* parent) : QWidget(parent) {}

void ZKSecureTextFieldBackView::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void ZKSecureTextFieldBackView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void ZKSecureTextFieldBackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFieldBox(painter, size(), 5, backgroundColor_, colorOr(borderColor_, lightGrayColor()));
}
