/*
 * Runs a repeating one-turn animation and feeds its value to a child view as a rotation. The
 * control is that view's data source: it renders the icon in advance and hands it over at each
 * paint. Two flags steer the cycle: synking_ says what is wanted and animating_ what is happening.
 * Whenever a turn stops, animationStateChanged() compares them and either starts another or sets
 * the image upright.
 */
#include "controls/ZKSyncControl.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

ZKSyncControl::ZKSyncControl(QWidget* parent)
    : QPushButton(parent), syncControlCellView_(new ZKSyncControlCellView(this)), image_(syncImage(16)) {
    setFlat(true);
    syncControlCellView_->setGeometry(rect());
    syncControlCellView_->setDataSource(this);
    // The icon's colour is drawn into the image, so an appearance change requires a new image and
    // not just a repaint.
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        image_ = syncImage(16);
        syncControlCellView_->update();
    });
    // Queued, so it runs once control is back in the event loop, when the creator has had the
    // chance to size the control.
    QMetaObject::invokeMethod(this, &ZKSyncControl::updateCellView, Qt::QueuedConnection);
}

ZKSyncControl::~ZKSyncControl() {
    // Stopping reports to this control; it must not hear it half destroyed.
    if (animation_) animation_->disconnect(this);
    // The view is a child and is deleted only in the base class destructor, after this part of the
    // object is gone. Clearing the pointer keeps it from calling back in between.
    syncControlCellView_->setDataSource(nullptr);
}

QImage ZKSyncControl::syncImage(int size) {
    QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
    // The bitmap has two pixels per point, so everything below is drawn in points: size 16 gives
    // 32 by 32 pixels.
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = colorNamed("details_fields_text_color", QColor::fromRgbF(0.43, 0.43, 0.43));
    const double s = size;
    const QRectF ring(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
    painter.setPen(QPen(color, s / 10, Qt::SolidLine, Qt::RoundCap));
    // Two arcs with an arrowhead each, a half turn apart.
    for (int half = 0; half < 2; ++half) {
        const double start = 30 + half * 180;
        // drawArc counts in sixteenths of a degree, counter-clockwise. The arcs run from 30 to 150
        // and from 210 to 330 degrees, leaving gaps for the heads.
        painter.drawArc(ring, int(start * 16), 120 * 16);
        QPainterPath head;
        const double a = (start + 120) * M_PI / 180;
        // The arc's end point, on a radius of 0.3 s; sine is subtracted because y grows downwards.
        // For size 16 and 150 degrees it is about (3.84, 5.6).
        const QPointF tip(s / 2 + std::cos(a) * s * 0.3, s / 2 - std::sin(a) * s * 0.3);
        // The direction of travel at the arc's end; `out` is the radial direction at right angles
        // to it. The head reaches 0.14 s forward from a base 0.24 s wide.
        const QPointF along(-std::sin(a), -std::cos(a));
        const QPointF out(std::cos(a), -std::sin(a));
        head.moveTo(tip + along * (s * 0.14));
        head.lineTo(tip + out * (s * 0.12));
        head.lineTo(tip - out * (s * 0.12));
        head.closeSubpath();
        painter.fillPath(head, color);
    }
    return image;
}

QImage ZKSyncControl::syncControlCellViewSyncImage(ZKSyncControlCellView&) {
    return image_;
}

QVariantAnimation* ZKSyncControl::animation() {
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(double(6.28f));
        animation_->setDuration(1000);
        animation_->setEasingCurve(QEasingCurve::Linear);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { syncControlCellView_->setRotation(value.toDouble()); });
        connect(animation_, &QAbstractAnimation::stateChanged, this,
                [this](QAbstractAnimation::State state) { animationStateChanged(state); });
    }
    return animation_;
}

// Switching off stops nothing here; the flag is read when the running turn ends.
void ZKSyncControl::setSynking(bool synking) {
    if (synking == synking_) return;
    synking_ = synking;
    animation();
    if (synking) startAnimation();
}

void ZKSyncControl::startAnimation() {
    // If syncing is switched off and on again within one turn, that turn simply carries on.
    if (animating_) return;
    animation()->start();
}

void ZKSyncControl::animationStateChanged(int newState) {
    if (newState == QAbstractAnimation::Running) {
        animating_ = true;
    } else if (newState == QAbstractAnimation::Stopped) {
        // Must be cleared before startAnimation(), which would otherwise return at once and end
        // the turning.
        animating_ = false;
        // The end of each turn, or its removal, decides whether turning goes on.
        if (synking_)
            startAnimation();
        else
            updateCellView();
    }
}

void ZKSyncControl::stopSyncingAtTheMoment() {
    // stop() reports the state change before it returns, so a fresh turn may already be running
    // afterwards.
    if (animation_) animation_->stop();
}

void ZKSyncControl::updateCellView() {
    syncControlCellView_->setGeometry(rect());
    // Resetting the angle during a turn would make the image jump.
    if (!animating_) syncControlCellView_->setRotation(0);
    syncControlCellView_->update();
}

void ZKSyncControl::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    syncControlCellView_->setGeometry(rect());
}

void ZKSyncControl::paintEvent(QPaintEvent*) {}
