/*
 * Adds a round knob to the progress arc that the base class draws. setProgress works out the
 * knob's geometry and keeps it in knob_, and paintEvent places the knob from that. Positions are
 * reckoned with y pointing up and converted to Qt's downward y just before drawing.
 */
#include "screens/KTRoundedProgressView.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

KTRoundedProgressView::KTRoundedProgressView(const QRectF& frame, QWidget* parent)
    : WJProgressView(parent), timerCenter_(frame.width() * 0.5, frame.height() * 0.5) {
    setGeometry(frame.toRect());
    connect(&Appearance::instance(), &Appearance::changed, this, &KTRoundedProgressView::updateColors);
}

QPointF KTRoundedProgressView::pointAt(double fraction) const {
    // Starts at the top and runs clockwise: fraction 0 gives pi/2, straight up, and 0.25 gives 0,
    // the right-hand side. knob_ must be set, as the radius comes from it.
    const float angle = static_cast<float>(std::numbers::pi / 2 - 2 * std::numbers::pi * fraction);
    return timerCenter_ + knob_->radius * QPointF(std::cos(angle), std::sin(angle));
}

void KTRoundedProgressView::setProgress(double value, bool animated) {
    WJProgressView::setProgress(value, animated);
    const double p = progress();
    // For a 240 x 240 view with lines at most 4 wide, the radius is 120 - (4 + 10) = 106 and the
    // size 240 / 24 = 10.
    const Knob knob{std::numbers::pi / 2 - 2 * std::numbers::pi * p,
                    std::min(width(), height()) * 0.5 - (std::max(progressLineWidth(), backgroundLineWidth()) + 10),
                    height() / 24.0, p <= 0.01 || p > 0.99};
    // Repeated values leave the knob where it is drawn.
    if (knob == knob_) return;
    // Must precede pointAt, which reads the new radius from knob_.
    knob_ = knob;
    handlePoint_ = pointAt(p);
    update();
}

QPointF KTRoundedProgressView::shownHandlePoint() const {
    // Near either end of the range the knob goes straight to its target; elsewhere it follows the
    // progress currently shown.
    return !knob_ || knob_->jumps ? handlePoint_ : pointAt(shownProgress());
}

void KTRoundedProgressView::updateColors() {
    setProgress(progress(), false);
}

void KTRoundedProgressView::paintEvent(QPaintEvent* event) {
    WJProgressView::paintEvent(event);
    // There is no knob before the first setProgress, nor in a view too small to leave a positive
    // radius.
    if (!knob_ || knob_->radius <= 0) return;
    // The knob's box starts t left of and below its centre and is 20 x 20 with corner radii t, as
    // drawn: for a 240-point button (t = 10) a circle of 20 centred on the arc's end.
    const QPointF centre = shownHandlePoint();
    const double t = knob_->size;
    const QRectF box = YUpGeometry::toQt(QRectF(centre.x() - t, centre.y() - t, 20, 20), height());
    QPainterPath path;
    path.addRoundedRect(box, t, t);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(progressLineColor(), 2));
    painter.setBrush(colorNamed("main_back_color", Qt::white));
    painter.drawPath(path);
}
