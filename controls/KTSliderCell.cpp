/*
 * Draws a slider with an image as its knob, and leaves painting to QSlider while no image is set.
 * The style still supplies the groove, the tick marks and the handle's position.
 */
#include "controls/KTSliderCell.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

KTSliderCell::KTSliderCell(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void KTSliderCell::setKnobImage(const QImage& image) {
    knobImage_ = image;
    update();
}

void KTSliderCell::paintEvent(QPaintEvent* event) {
    if (knobImage_.isNull()) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle is left out so that the style's own knob does not appear behind the image.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    const QSizeF imageSize = knobImage_.deviceIndependentSize();
    const double dx = std::floor((knob.width() - imageSize.width()) / 2);
    const double dy = std::floor((knob.height() - imageSize.height()) / 2);
    // A 14 pt image on a 20 pt handle insets each side by 3; a 24 pt one gives -2 and grows the
    // rectangle instead.
    currentKnobRect_ = QRectF(knob).adjusted(dx, dy, -dx, -dy);
    painter.drawImage(currentKnobRect_, knobImage_);
}
