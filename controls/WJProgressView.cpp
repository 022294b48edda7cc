#include "controls/WJProgressView.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/ZKColors.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

// The standard ease-in-ease-out timing curve.
QEasingCurve easeInEaseOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

WJProgressView::WJProgressView(QWidget* parent)
    : QWidget(parent), progressLineColor_(lightGrayColor()), backgroundLineColor_(darkGrayColor()) {}

double WJProgressView::shownProgress() const {
    if (!animation_) return currentProgress_;
    return animation_->currentValue().toDouble();
}

void WJProgressView::setProgress(double value, bool animated) {
    if (!std::isfinite(value)) return;
    const double target = std::clamp(value, 0.0, 1.0);

    const double margin = std::max(progressLineWidth_, backgroundLineWidth_) + 10;
    const double r = std::min(width(), height()) * 0.5 - margin;
    // The circle is drawn half a point up and right of centre, in y-up terms.
    const QRectF yUpCircle(width() * 0.5 - r + 0.5, height() * 0.5 - r + 0.5, 2 * r, 2 * r);
    const Rings rings{YUpGeometry::toQt(yUpCircle, height()), backgroundLineColor_, backgroundLineWidth_,
                      progressLineColor_, progressLineWidth_};
    // Callers repeat the value on every tick: an unchanged one starts no animation, whose frames
    // would wake the application dozens of times a second while nothing moves.
    const bool running = animation_ && animation_->state() == QAbstractAnimation::Running;
    if (hasRings_ && target == progress_ && (animated || !running)) {
        if (rings == rings_) return;
        rings_ = rings;
        update();
        return;
    }
    progress_ = target;
    rings_ = rings;
    hasRings_ = true;

    // A new value moves on from what is on screen, even part-way through the last animation.
    const double from = shownProgress();
    // A running timer's tick moves the ring by a fraction of a pixel: animated, each tick would
    // repaint it at the animation's frame rate, most of the time the timer runs.
    if (animated && !running && std::abs(progress_ - from) * M_PI * rings_.circle.width() < 1)
        animated = false;
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(easeInEaseOut());
        connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    animation_->stop();
    animation_->setStartValue(from);
    animation_->setEndValue(progress_);
    animation_->setDuration(animated ? static_cast<int>(std::lround(duration_ * 1000)) : 0);
    animation_->start();
    if (!animated) animation_->setCurrentTime(0); // a zero-length animation lands at once
    currentProgress_ = progress_;
    update();
}

void WJProgressView::paintEvent(QPaintEvent*) {
    if (!hasRings_ || rings_.circle.width() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rings_.backgroundColor, rings_.backgroundWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(rings_.circle);
    const double fraction = shownProgress();
    if (fraction <= 0) return;
    painter.setPen(QPen(rings_.progressColor, rings_.progressWidth, Qt::SolidLine, Qt::FlatCap));
    // From twelve o'clock, clockwise (negative angles run clockwise).
    const int span = static_cast<int>(std::lround(-fraction * 360 * 16));
    if (span <= -360 * 16)
        painter.drawEllipse(rings_.circle);
    else
        painter.drawArc(rings_.circle, 90 * 16, span);
}
