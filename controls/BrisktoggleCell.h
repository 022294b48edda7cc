#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

// Look, labels and mouse tracking of a Brisktoggle. It holds the switch's state as a button cell
// does. Geometry is in the switch's own y-up coordinates; `draw` converts it for painting.
class BrisktoggleCell {
  public:
    enum State { MixedState = -1, OffState = 0, OnState = 1 };

    // A press shorter than `time` seconds that moves less than `size` is a click.
    struct StickyLimits {
        double time = 1.0 / 3.0;
        QSizeF size{6, 6};
    };

    int state() const { return state_; }
    // Mixed is refused unless it is allowed.
    void setState(int state);
    bool allowsMixedState() const { return allowsMixedState_; }
    // Turning mixed off leaves a mixed switch off.
    void setAllowsMixedState(bool allows);
    // The state a click moves to: on, off, mixed and round again, or on and off.
    int nextState() const;

    QString onSwitchLabel() const { return onSwitchLabel_; }
    void setOnSwitchLabel(const QString& label) { onSwitchLabel_ = label; }
    QString offSwitchLabel() const { return offSwitchLabel_; }
    void setOffSwitchLabel(const QString& label) { offSwitchLabel_ = label; }
    bool showsOnOffLabels() const { return showsOnOffLabels_; }
    void setShowsOnOffLabels(bool shows) { showsOnOffLabels_ = shows; }

    // Kept for the switch's users; the drawing does not read them.
    int brisktoggleColors() const { return brisktoggleColors_; }
    void setBrisktoggleColors(int scheme) { brisktoggleColors_ = scheme; }
    QColor customOnColor() const { return customOnColor_; }
    void setCustomOnColor(const QColor& color) { customOnColor_ = color; }
    QColor customOffColor() const { return customOffColor_; }
    void setCustomOffColor(const QColor& color) { customOffColor_ = color; }
    void setOnOffSwitchCustomOnColor(const QColor& onColor, const QColor& offColor);

    StickyLimits stickyLimits() const { return stuff_; }

    // The thumb of the current state: the left or right half of the frame inset by 1 pt, or the
    // middle when mixed (counted from 0, not from the inset edge).
    QRectF thumbRectInFrame(const QRectF& frame) const;
    double centerXForThumbWithFrame(const QRectF& frame) const;

    // Paints the whole switch into `frame` (the widget's rectangle).
    void draw(QPainter& painter, const QRectF& frame, bool enabled, bool showsFirstResponder) const;

    bool isTracking() const { return tracking_; }
    // Points are in the switch's y-up coordinates; times come from Clock.
    void startTracking(QPointF point, const QRectF& frame);
    void continueTracking(QPointF point);
    // Ends the press. A click answers none and leaves the toggling to the button; a drag answers
    // the state of the half (or third, with mixed allowed) that holds the dragged thumb's centre.
    std::optional<int> stopTracking(QPointF point);

  private:
    // The thumb while tracking: moved by the drag, kept inside the inset frame.
    QRectF trackedThumbRect() const;
    void drawThumb(QPainter& painter, const QRectF& frame, bool showsFirstResponder) const;
    void drawLabels(QPainter& painter, const QRectF& frame) const;
    void drawText(QPainter& painter, const QString& text, const QRectF& rect, double frameHeight) const;

    int state_ = OffState;
    bool allowsMixedState_ = false;

    bool tracking_ = false;
    QPointF initialTrackingPoint_;
    QPointF trackingPoint_;
    double initialTrackingTime_ = 0;
    double trackingTime_ = 0;
    QRectF trackingCellFrame_;

    // Linux has no sticky-click setting of its own, so the limits are the fixed ones.
    StickyLimits stuff_;
    bool showsOnOffLabels_ = true;
    int brisktoggleColors_ = 2;
    QColor customOnColor_;
    QColor customOffColor_;
    QString onSwitchLabel_ = QStringLiteral("ON");
    QString offSwitchLabel_ = QStringLiteral("OFF");
};
