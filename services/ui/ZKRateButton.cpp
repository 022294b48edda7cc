/*
 * Paints a rounded push button in a freely chosen colour and darkens it while the mouse is down.
 * The shown colour is a temporary override on top of the base colour: a press sets it, a release
 * returns it to the base, and an invalid value means the base applies.
 */
#include "services/ui/ZKRateButton.h"

#include <QPainter>

ZKRateButton::ZKRateButton(QWidget* parent) : QPushButton(parent) { setFlat(true); }

void ZKRateButton::setButtonColor(const QColor& color) {
    buttonColor_ = color;
    // Drops any pressed shade, so the new colour shows at once even during a press.
    currentButtonColor_ = QColor();
    update();
}

QColor ZKRateButton::currentButtonColor() const {
    return currentButtonColor_.isValid() ? currentButtonColor_ : buttonColor();
}

void ZKRateButton::setTitleColor(const QColor& color) {
    titleColor_ = color;
    update();
}

QColor ZKRateButton::makeDarkerColor(const QColor& color) {
    const QColor hsv = color.toHsv();
    // Scales brightness alone, keeping hue, saturation and alpha: white at 255 becomes 204.
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), hsv.valueF() * 0.8, hsv.alphaF()).toRgb();
}

void ZKRateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentButtonColor());
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
    painter.setPen(titleColor_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ZKRateButton::mousePressEvent(QMouseEvent* event) {
    // Starts from the base colour, not the current one, so repeated presses do not grow darker.
    currentButtonColor_ = makeDarkerColor(buttonColor());
    update();
    QPushButton::mousePressEvent(event);
}

void ZKRateButton::mouseReleaseEvent(QMouseEvent* event) {
    // Comes before the base handler, which emits clicked; a slot that sets a new colour is then
    // not overwritten.
    currentButtonColor_ = buttonColor();
    update();
    QPushButton::mouseReleaseEvent(event);
}
