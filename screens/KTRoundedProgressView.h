#pragma once

#include "controls/WJProgressView.h"

#include <QPointF>
#include <QRectF>
#include <optional>

// The round button's ring: a WJProgressView with a knob at the end of the progress arc. The knob
// rides the ring's animation, except at the ends of the range (progress at most 0.01 or above
// 0.99), where it jumps, so that a new interval does not sweep it round the whole ring. Geometry
// is the drawing's own (y up) and reaches Qt through YUpGeometry.
class KTRoundedProgressView : public WJProgressView {
    Q_OBJECT

  public:
    // The centre is taken once from this frame.
    explicit KTRoundedProgressView(const QRectF& frame, QWidget* parent = nullptr);

    // The base's behaviour plus the knob.
    void setProgress(double value, bool animated = false);
    // The knob's centre for the last value, y up.
    QPointF handlePoint() const { return handlePoint_; }
    // The knob's centre as drawn now, y up: part-way through the ring's animation, or at the end.
    QPointF shownHandlePoint() const;
    // Radius of the ring's centre line as of the last value.
    double radius() const { return knob_ ? knob_->radius : 0; }
    double endAngle() const { return knob_ ? knob_->endAngle : 0; }
    // Shows the current value again without animation, in the current appearance's colours.
    void updateColors();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The knob's centre (y up) at a fraction of the ring.
    QPointF pointAt(double fraction) const;

    struct Knob {
        double endAngle = 0;
        double radius = 0;
        double size = 0;
        bool jumps = true;
        bool operator==(const Knob&) const = default;
    };
    // Unset until the first value, which is always drawn.
    std::optional<Knob> knob_;
    QPointF timerCenter_;
    QPointF handlePoint_;
};
