/*
 * Holds the switch's state, works out where the thumb belongs and paints the track, thumb and
 * labels. Thumb and label rectangles are computed with y pointing up and flipped through
 * YUpGeometry just before painting. During a drag state_ stays unchanged: the thumb is drawn at
 * its resting place plus the distance moved, and stopTracking returns the resulting state for the
 * caller to apply. Tracking must begin with startTracking, which records the frame and start point
 * that the later calls rely on.
 */
#include "controls/BrisktoggleCell.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Clock.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

constexpr double trackRadius = 5;
constexpr double thumbRadius = 4.5;
constexpr double shadowBlur = 3;
constexpr double shadowAlpha = 0.5;
constexpr double disabledOpacity = 0.5;

QColor grey(double white) {
    return QColor::fromRgbF(white, white, white);
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A soft shadow around the shape: rings fading out over the blur radius.
void drawShadow(QPainter& painter, const QRectF& shape, double radius) {
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int step = static_cast<int>(shadowBlur); step >= 1; --step) {
        // The filled shapes overlap, so darkness builds up toward the thumb. With blur 3, the
        // outermost ring has alpha 0.083 / 3, about 0.028, and the innermost 0.25 / 3, about
        // 0.083.
        const double alpha = shadowAlpha * (shadowBlur + 1 - step) / (2 * shadowBlur);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, alpha / shadowBlur));
        painter.drawPath(roundedPath(shape.adjusted(-step, -step, step, step), radius + step));
    }
    painter.restore();
}

} // namespace

void BrisktoggleCell::setState(int state) {
    // A request for mixed while it is not allowed leaves the current state as it was.
    if (state == MixedState && !allowsMixedState_) return;
    state_ = std::clamp(state, static_cast<int>(MixedState), static_cast<int>(OnState));
}

void BrisktoggleCell::setAllowsMixedState(bool allows) {
    allowsMixedState_ = allows;
    // Withdrawing permission while mixed falls back to off, so the cell is not left in a state it
    // no longer offers.
    if (!allows && state_ == MixedState) state_ = OffState;
}

// Only computes the next state; the caller stores it. With mixed allowed the cycle is on, off,
// mixed, on.
int BrisktoggleCell::nextState() const {
    if (!allowsMixedState_) return state_ == OnState ? OffState : OnState;
    switch (state_) {
    case OnState:
        return OffState;
    case OffState:
        return MixedState;
    default:
        return OnState;
    }
}

void BrisktoggleCell::setOnOffSwitchCustomOnColor(const QColor& onColor, const QColor& offColor) {
    setCustomOffColor(offColor);
    setCustomOnColor(onColor);
}

// The thumb fills half of the frame less a one-unit border. For a 100 by 26 frame it is 49 by 24,
// with its left edge at 1 when off and at 50 when on.
QRectF BrisktoggleCell::thumbRectInFrame(const QRectF& frame) const {
    const QRectF inner = frame.adjusted(1, 1, -1, -1);
    QRectF thumb(inner.x(), inner.y(), inner.width() / 2, inner.height());
    if (state_ == OnState) thumb.moveLeft(inner.x() + inner.width() - thumb.width());
    if (state_ == MixedState) thumb.moveLeft(inner.width() / 2 - thumb.width() / 2);
    return thumb;
}

double BrisktoggleCell::centerXForThumbWithFrame(const QRectF& frame) const {
    const QRectF thumb = thumbRectInFrame(frame);
    return thumb.x() + thumb.width() / 2;
}

// Adds the horizontal drag distance to the resting position and keeps the thumb inside the border.
// In a 100-wide frame, dragging from off by 30 puts the left edge at 31; dragging by 80 would give
// 81, which is clamped to 50.
QRectF BrisktoggleCell::trackedThumbRect() const {
    const QRectF inner = trackingCellFrame_.adjusted(1, 1, -1, -1);
    QRectF thumb = thumbRectInFrame(trackingCellFrame_);
    const double x = thumb.x() + trackingPoint_.x() - initialTrackingPoint_.x();
    thumb.moveLeft(std::clamp(x, inner.x(), inner.x() + inner.width() - thumb.width()));
    return thumb;
}

void BrisktoggleCell::draw(QPainter& painter, const QRectF& frame, bool enabled,
                           bool showsFirstResponder) const {
    // Track, border and thumb go into one layer first so that a disabled switch dims them as one,
    // toward whatever lies behind it in either look; its labels stay at full strength.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The layer is sized in device pixels to stay sharp on dense screens: 100 by 26 at ratio 2
    // becomes 200 by 52, while the ratio set on it lets the drawing code keep using 100 by 26.
    QImage layer((frame.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    const QRectF box(QPointF(0, 0), frame.size());
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset keeps the one-unit border stroke wholly inside the layer.
        const QPainterPath track = roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), trackRadius);
        p.fillPath(track, colorNamed("reports_switch_color", grey(0.95)));
        p.strokePath(track, QPen(colorNamed("reports_controls_border_color", grey(0.7)), 1));
        drawThumb(p, box, showsFirstResponder);
    }
    painter.save();
    if (!enabled) painter.setOpacity(disabledOpacity);
    painter.drawImage(frame.topLeft(), layer);
    painter.restore();
    if (!allowsMixedState_ && showsOnOffLabels_) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(frame.topLeft());
        painter.setClipPath(roundedPath(box, trackRadius));
        drawLabels(painter, box);
        painter.restore();
    }
}

void BrisktoggleCell::drawThumb(QPainter& painter, const QRectF& frame, bool showsFirstResponder) const {
    const QRectF thumbUp = tracking_ ? trackedThumbRect() : thumbRectInFrame(frame);
    const QRectF thumb = YUpGeometry::toQt(thumbUp, frame.height());
    painter.save();
    // Shadow and focus ring both reach beyond the thumb; the clip keeps them off the track's
    // border.
    painter.setClipPath(roundedPath(frame.adjusted(1, 1, -1, -1), thumbRadius));
    drawShadow(painter, thumb, thumbRadius);
    if (showsFirstResponder) {
        const QColor ring = QApplication::palette().color(QPalette::Highlight);
        painter.strokePath(roundedPath(thumb.adjusted(-1, -1, 1, 1), thumbRadius + 1), QPen(ring, 2));
    }
    painter.fillPath(roundedPath(thumb, thumbRadius), colorNamed("reports_switch_active_color", grey(1.0)));
    painter.restore();
}

void BrisktoggleCell::drawLabels(QPainter& painter, const QRectF& frame) const {
    const double width = frame.width();
    const double thumbWidth = thumbRectInFrame(frame).width();
    // At width 100 the thumb is 49 wide and so is each label area: the on label spans 1 to 50, the
    // half left free by the thumb when on, and the off label 51 to 100.
    const double labelWidth = width - thumbWidth - 2;
    drawText(painter, onSwitchLabel_, QRectF(1, frame.y() - 1, labelWidth, frame.height()), frame.height());
    drawText(painter, offSwitchLabel_, QRectF(width - thumbWidth, frame.y() - 1, labelWidth, frame.height()),
             frame.height());
}

void BrisktoggleCell::drawText(QPainter& painter, const QString& text, const QRectF& rect,
                               double frameHeight) const {
    const QFont font = namedFont(QStringLiteral("HelveticaNeue"), 15);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double textHeight = metrics.height();
    // Centred at its own size: a long label spills over its half and the track's outline clips it.
    const QRectF textUp(rect.x() + (rect.width() - textWidth) / 2,
                        rect.y() + (rect.height() - textHeight) / 2 - 1, textWidth, textHeight);
    const QRectF box = YUpGeometry::toQt(textUp, frameHeight);
    painter.setFont(font);
    painter.setPen(colorNamed("reports_text_color", grey(0.52)));
    // Qt places text by its baseline, hence the ascent added to the top of the box.
    painter.drawText(QPointF(box.x(), box.y() + metrics.ascent()), text);
}

void BrisktoggleCell::startTracking(QPointF point, const QRectF& frame) {
    tracking_ = true;
    trackingCellFrame_ = frame;
    // Both points start equal, so the thumb does not jump when pressed.
    initialTrackingPoint_ = trackingPoint_ = point;
    initialTrackingTime_ = trackingTime_ = Clock::now();
}

void BrisktoggleCell::continueTracking(QPointF point) {
    trackingPoint_ = point;
    // Restarted at every step: only a pause after the last move decides between click and drag.
    initialTrackingTime_ = trackingTime_ = Clock::now();
}

// An empty result means a click, or that no tracking was under way; otherwise it is the state
// under the thumb's centre.
std::optional<int> BrisktoggleCell::stopTracking(QPointF point) {
    if (!tracking_) return std::nullopt;
    trackingPoint_ = point;
    trackingTime_ = Clock::now();
    const double centreX = trackedThumbRect().center().x();
    tracking_ = false;

    // Distances count either way: a quick drag to the left is a drag too.
    const bool click = trackingTime_ - initialTrackingTime_ < stuff_.time &&
                       std::abs(point.x() - initialTrackingPoint_.x()) < stuff_.size.width() &&
                       std::abs(point.y() - initialTrackingPoint_.y()) < stuff_.size.height();
    if (click) return std::nullopt;

    // In a 100-wide frame the thumb's centre runs from 25.5 to 74.5, giving fractions 0.255 to
    // 0.745, so both outer thirds remain reachable. A drag of 30 from off ends at 0.555: on with
    // two states, mixed with three.
    const double fraction = (centreX - trackingCellFrame_.x()) / trackingCellFrame_.width();
    if (!allowsMixedState_) return fraction < 0.5 ? OffState : OnState;
    if (fraction < 1.0 / 3.0) return OffState;
    if (fraction < 2.0 / 3.0) return MixedState;
    return OnState;
}
