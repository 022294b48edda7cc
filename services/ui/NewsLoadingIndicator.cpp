/*
 * Draws a three-quarter ring that a repeating animation turns once a second: each new value is
 * stored as the angle and requests a repaint.
 */
#include "services/ui/NewsLoadingIndicator.h"

#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <QVariantAnimation>

NewsLoadingIndicator::NewsLoadingIndicator(QWidget* parent) : QWidget(parent), rotation_(new QVariantAnimation(this)) {
    setFixedSize(50, 50);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    rotation_->setStartValue(0.0);
    rotation_->setEndValue(360.0);
    rotation_->setDuration(1000);
    // -1 repeats until stopAnimation is called.
    rotation_->setLoopCount(-1);
    connect(rotation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

void NewsLoadingIndicator::startAnimation() { rotation_->start(); }
void NewsLoadingIndicator::stopAnimation() { rotation_->stop(); }
bool NewsLoadingIndicator::isAnimating() const { return rotation_->state() == QAbstractAnimation::Running; }

void NewsLoadingIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(grayColor(), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign turns
    // the ring clockwise: 90 degrees starts it at -1440. The inset of 6 leaves room for the
    // 4-pixel pen.
    painter.drawArc(QRectF(rect()).adjusted(6, 6, -6, -6), int(-angle_ * 16), 270 * 16);
}
