#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

// The position of an attached window around its anchor point: 0-11, 12 chosen automatically.
//   0 left, 1 below, 2 right, 3 above (centred on the point);
//   4/5 left extending up/down, 6/7 right extending up/down,
//   8/9 above extending left/right, 10/11 below extending left/right.
using TetherpaneSide = int;
inline constexpr TetherpaneSide TetherpaneSideAutomatic = 12;

// Which of side-by-side screen frames holds `point`: each taken half-open, so an edge two screens
// share belongs to the one it starts.
std::optional<std::size_t> frameHolding(QPointF point, const std::vector<QRectF>& frames);

// Everything a Tetherpane works out without a window: the shape settings with their limits, the
// frame around the anchor point, the automatic side and the outline. All in y-up coordinates
// (screen for frames, window for the view frame and the outline). Lengths use single precision
// where the drawing rounds to it.
class TetherpaneGeometry {
  public:
    // What a setter asks of the window afterwards.
    enum class Change { None, Background, Redisplay };
    enum class Part { Outline = 0, Header = 1, Footer = 2 };

    float borderWidth() const { return borderWidth_; }
    float viewMargin() const { return viewMargin_; }
    float arrowBaseWidth() const { return arrowBaseWidth_; }
    float arrowHeight() const { return arrowHeight_; }
    float cornerRadius() const { return cornerRadius_; }
    bool hasArrow() const { return hasArrow_; }
    bool drawsRoundCornerBesideArrow() const { return drawsRoundCornerBesideArrow_; }
    bool skipRoundingOnRightSide() const { return skipRoundingOnRightSide_; }
    bool skipRoundingOnLeftSide() const { return skipRoundingOnLeftSide_; }
    bool drawHeaderFooter() const { return drawHeaderFooter_; }
    TetherpaneSide side() const { return side_; }
    float distance() const { return distance_; }
    float arrowXOffset() const { return arrowXOffset_; }

    // Never more than the view margin.
    Change setBorderWidth(float width);
    // Never negative; re-applies the corner radius (and so the arrow base width).
    Change setViewMargin(float margin);
    // 0 <= radius <= (2 * margin + min(view width, height) - arrow base width) / 2.
    Change setCornerRadius(float radius);
    // At most 2 * margin + min(view width, height) - radius, less the radius once more when the
    // corner beside the arrow is rounded.
    Change setArrowBaseWidth(float width);
    Change setArrowHeight(float height);
    Change setHasArrow(bool hasArrow); // keeps the arrow's room
    Change setDrawsRoundCornerBesideArrow(bool draws);
    Change setSkipRoundingOnRightSide(bool skip);
    Change setSkipRoundingOnLeftSide(bool skip);
    Change setDrawHeaderFooter(bool draw);
    void setSide(TetherpaneSide side) { side_ = side; }
    void setDistance(float distance) { distance_ = distance; }
    // The content view's size as last laid out.
    void setViewSize(QSizeF size) { viewSize_ = size; }
    QSizeF viewSize() const { return viewSize_; }

    // Distance from a window corner to the anchor point for the corner sides 4-11.
    float arrowInset() const;

    // Places the window for the anchor point P (screen). `fitScreen` is the available area of the
    // anchor's screen: a window reaching past its left or right edge is pushed back and the top
    // arrow shifted to keep pointing at P; one reaching past its top or bottom is pushed back.
    // Returns whether the arrow x offset changed (the background must then be drawn again).
    bool update(QPointF anchor, std::optional<QRectF> fitScreen);
    QRectF windowFrame() const { return windowFrame_; }
    QRectF viewFrame() const { return viewFrame_; }

    // The side for P given the visible frame V of the relevant screen and the parent window's
    // frame (V itself without a parent window).
    TetherpaneSide bestSide(QPointF anchor, const QRectF& visibleFrame, const QRectF& parentFrame) const;

    // The outline, or a band of it, in window coordinates of the last update.
    QPainterPath path(Part part) const;

  private:
    bool isTopArrow() const;
    bool isBottomArrow() const;

    float borderWidth_ = 0;
    float viewMargin_ = 0;
    float arrowBaseWidth_ = 20;
    float arrowHeight_ = 16;
    float cornerRadius_ = 5;
    bool hasArrow_ = true;
    bool drawsRoundCornerBesideArrow_ = true;
    bool skipRoundingOnRightSide_ = false;
    bool skipRoundingOnLeftSide_ = false;
    bool drawHeaderFooter_ = false;
    TetherpaneSide side_ = 1;
    float distance_ = 0;
    float arrowXOffset_ = 0;
    QSizeF viewSize_;
    QRectF windowFrame_;
    QRectF viewFrame_;
};
