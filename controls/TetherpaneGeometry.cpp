/*
 * Works out the shape and place of a pane with an arrow by arithmetic alone. Setters store limited
 * settings and tell the caller what to redo; update turns the settings, view size and anchor into
 * frames; path traces the outline from them. path reads the view frame and arrow shift left by the
 * last update, so set the side and view size first, then call update, then path. bestSide needs
 * only the settings and view size, and stores nothing. As y grows upward, a rectangle's y() is its
 * lower edge here, and QRectF's "top" names mean the bottom.
 */
#include "controls/TetherpaneGeometry.h"

#include <algorithm>

namespace {

// Control-point factor of a cubic quarter circle.
constexpr double kQuarterCircle = 0.5522847498;

bool isOneOf(TetherpaneSide side, std::initializer_list<TetherpaneSide> sides) {
    return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// Builds the outline clockwise (on screen) in y-up coordinates.
class OutlineBuilder {
  public:
    OutlineBuilder(float arrowBase, float arrowHeight, bool hasArrow)
        : base_(arrowBase), height_(arrowHeight), hasArrow_(hasArrow) {
        // With the winding rule, stretches of the path that overlap while turning the same way
        // stay filled instead of becoming holes.
        path_.setFillRule(Qt::WindingFill);
    }

    void moveTo(double x, double y) { path_.moveTo(x, y); }
    void lineTo(double x, double y) { path_.lineTo(x, y); }

    // Rounds the corner at `corner` from the current point to `end`; a zero radius leaves it square.
    void cornerTo(QPointF corner, QPointF end) {
        const QPointF start = path_.currentPosition();
        // With a zero radius the edge has already ended on the corner, so there is nothing to
        // curve.
        if (start == corner) {
            path_.lineTo(end);
            return;
        }
        // For a radius of 10 each control point lies about 5.52 from its end towards the corner,
        // which comes very close to a quarter circle.
        path_.cubicTo(start + (corner - start) * kQuarterCircle, end + (corner - end) * kQuarterCircle, end);
    }

    // Runs the edge to the arrow's first base point (x, y) and appends the arrow pointing
    // outward from an edge with the given outward direction.
    void arrowAt(double x, double y, QPointF outward) {
        path_.lineTo(x, y);
        if (!hasArrow_) return;
        // Along the edge in drawing order: the outward direction turned clockwise on screen.
        const QPointF along(outward.y(), -outward.x());
        // On the top edge, outward (0, 1) makes along (1, 0): with base 20 and height 16 the tip
        // is at (x + 10, y + 16) and the second base point at (x + 20, y).
        path_.lineTo(QPointF(x, y) + along * (base_ / 2) + outward * height_);
        path_.lineTo(QPointF(x, y) + along * base_);
    }

    QPainterPath finish() {
        path_.closeSubpath();
        return path_;
    }

  private:
    QPainterPath path_;
    double base_;
    double height_;
    bool hasArrow_;
};

} // namespace

std::optional<std::size_t> frameHolding(QPointF point, const std::vector<QRectF>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QRectF& f = frames[i];
        // QRectF::right() is x + width, so with frames from 0 to 100 and from 100 to 200 the point
        // 100 falls in the second.
        if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom())
            return i;
    }
    return std::nullopt;
}

TetherpaneGeometry::Change TetherpaneGeometry::setBorderWidth(float width) {
    if (width == borderWidth_) return Change::None;
    borderWidth_ = std::min(width, viewMargin_);
    // The border lies inside the outline and moves nothing, so a redraw is enough.
    return Change::Background;
}

TetherpaneGeometry::Change TetherpaneGeometry::setViewMargin(float margin) {
    if (margin == viewMargin_) return Change::None;
    viewMargin_ = std::max(margin, 0.0f);
    // The limits of the radius and the arrow base both contain the margin, so both are applied
    // again. The chain ends in Redisplay.
    return setCornerRadius(cornerRadius_);
}

TetherpaneGeometry::Change TetherpaneGeometry::setCornerRadius(float radius) {
    const double shortSide = std::min(viewSize_.width(), viewSize_.height());
    // With margin 0, a view of 200 by 100 and base 20 the limit is 40. A radius of 50 becomes 40,
    // and the base of 20 then just fits between two such corners.
    const float limit = static_cast<float>((2 * viewMargin_ + shortSide - arrowBaseWidth_) * 0.5);
    // An arrow base wider than the short side makes the limit negative; the outer max then gives
    // radius 0.
    cornerRadius_ = std::max(std::min(radius, limit), 0.0f);
    return setArrowBaseWidth(arrowBaseWidth_);
}

TetherpaneGeometry::Change TetherpaneGeometry::setArrowBaseWidth(float width) {
    const double shortSide = std::min(viewSize_.width(), viewSize_.height());
    double limit = 2 * viewMargin_ + shortSide - cornerRadius_;
    // Rounding beside the arrow needs room for two corners: a short side of 100 with margin 0 and
    // radius 5 leaves 90 for the base, against 95 without it.
    if (drawsRoundCornerBesideArrow_) limit -= cornerRadius_;
    arrowBaseWidth_ = static_cast<float>(std::min<double>(width, limit));
    // Reported even for an unchanged width, because the radius or margin may have changed on the
    // way here.
    return Change::Redisplay;
}

namespace {
template <typename T> TetherpaneGeometry::Change store(T& field, T value, TetherpaneGeometry::Change change) {
    if (field == value) return TetherpaneGeometry::Change::None;
    field = value;
    return change;
}
} // namespace

TetherpaneGeometry::Change TetherpaneGeometry::setArrowHeight(float height) {
    return store(arrowHeight_, height, Change::Redisplay);
}
TetherpaneGeometry::Change TetherpaneGeometry::setHasArrow(bool hasArrow) {
    // update reserves the arrow's room either way, so no frame changes and a redraw is enough.
    return store(hasArrow_, hasArrow, Change::Background);
}
TetherpaneGeometry::Change TetherpaneGeometry::setDrawsRoundCornerBesideArrow(bool draws) {
    // This changes arrowInset, and with it the window's place on the corner sides, so a redraw
    // alone would not do.
    return store(drawsRoundCornerBesideArrow_, draws, Change::Redisplay);
}
TetherpaneGeometry::Change TetherpaneGeometry::setSkipRoundingOnRightSide(bool skip) {
    return store(skipRoundingOnRightSide_, skip, Change::Redisplay);
}
TetherpaneGeometry::Change TetherpaneGeometry::setSkipRoundingOnLeftSide(bool skip) {
    return store(skipRoundingOnLeftSide_, skip, Change::Redisplay);
}
TetherpaneGeometry::Change TetherpaneGeometry::setDrawHeaderFooter(bool draw) {
    drawHeaderFooter_ = draw;
    return Change::Background;
}

float TetherpaneGeometry::arrowInset() const {
    // Base 20 and radius 5 give 15 with a rounded corner beside the arrow, and 10 without. path
    // must put the tip at this same distance.
    return arrowBaseWidth_ * 0.5f + (drawsRoundCornerBesideArrow_ ? cornerRadius_ : 0.0f);
}

bool TetherpaneGeometry::update(QPointF anchor, std::optional<QRectF> fitScreen) {
    const double m = viewMargin_;
    QRectF view(m, m, viewSize_.width(), viewSize_.height());
    double W = viewSize_.width() + 2 * m;
    double H = viewSize_.height() + 2 * m;

    // The arrow's room is kept whether or not the arrow is drawn.
    const float a = arrowHeight_;
    if (isOneOf(side_, {0, 4, 5})) W += a;
    // The window is to the right of the anchor, so the arrow takes the strip on the left and the
    // view moves over by its height.
    if (isOneOf(side_, {2, 6, 7})) {
        W += a;
        view.moveLeft(view.x() + a);
    }
    if (isOneOf(side_, {1, 10, 11})) H += a;
    if (isOneOf(side_, {3, 8, 9})) {
        H += a;
        // moveTop sets the lower edge here, so this lifts the view above an arrow that points
        // down.
        view.moveTop(view.y() + a);
    }

    const double px = anchor.x();
    const double py = anchor.y();
    const double i = arrowInset();
    const double d = distance_;
    const double halfW = static_cast<float>(W * 0.5);
    const double halfH = static_cast<float>(H * 0.5);
    double x = 0;
    double y = 0;
    // Along the arrow's direction, the window edge holding the tip is d from the anchor. Along the
    // other axis the window is centred on the anchor or has a corner i from it.
    switch (side_) {
    case 0:
        x = px - W - d;
        y = py - halfH;
        break;
    case 4:
        x = px - W - d;
        y = py - i;
        break;
    case 5:
        x = px - W - d;
        y = py - (H - i);
        break;
    case 2:
        x = px + d;
        y = py - halfH;
        break;
    case 6:
        x = px + d;
        y = py - i;
        break;
    case 7:
        x = px + d;
        y = py - (H - i);
        break;
    case 1:
        x = px - halfW;
        y = py - H - d;
        break;
    case 10:
        // Extending left, the right edge ends i past the anchor: W 200, i 15 and px 500 give x 315
        // and a right edge at 515.
        x = px - (W - i);
        y = py - H - d;
        break;
    case 11:
        x = px - i;
        y = py - H - d;
        break;
    case 3:
        x = px - halfW;
        y = py + d;
        break;
    case 8:
        x = px - (W - i);
        y = py + d;
        break;
    case 9:
        x = px - i;
        y = py + d;
        break;
    default:
        break;
    }

    // Starts from 0 on each call, so a window that fits again loses its old shift and reports the
    // change.
    float offset = 0;
    if (fitScreen) {
        const double left = fitScreen->x();
        const double right = left + fitScreen->width();
        const double fitted = x + W > right ? right - W - d : x < left ? left + d : x;
        if (fitted != x) {
            x = fitted;
            // From the window's centre to the anchor: on a screen ending at 1000 with W 200, d 0
            // and px 950, side 1 moves from x 850 to 800 and the shift is 50.
            offset = static_cast<float>(px - (x + W * 0.5));
        }
        // Up or down it only moves: the arrow stays where it is.
        const double bottom = fitScreen->y();
        const double top = bottom + fitScreen->height();
        // The top is tested first, so a window taller than the screen that reaches past the top is
        // lined up with the top.
        y = y + H > top ? top - H : y < bottom ? bottom : y;
    }

    windowFrame_ = QRectF(x, y, W, H);
    viewFrame_ = view;
    if (offset == arrowXOffset_) return false;
    arrowXOffset_ = offset;
    return true;
}

TetherpaneSide TetherpaneGeometry::bestSide(QPointF anchor, const QRectF& V, const QRectF& F) const {
    const double px = anchor.x();
    const double py = anchor.y();
    const double w = viewSize_.width() + 2 * viewMargin_;
    const double h = viewSize_.height() + 2 * viewMargin_;
    const double r = static_cast<float>(arrowHeight_ + distance_);
    const double i = arrowInset();
    const double vMinX = V.x(), vMaxX = V.x() + V.width(), vMinY = V.y(), vMaxY = V.y() + V.height();
    const double fMinX = F.x(), fMaxX = F.x() + F.width(), fMinY = F.y(), fMaxY = F.y() + F.height();

    TetherpaneSide side = 1;
    // The first side with room wins, in the order below, right, left, above; below also stands
    // when none has room. w and h leave out the arrow, which r adds together with the distance.
    if (py - h - r >= vMinY)
        side = 1;
    else if (px + w + r < vMaxX)
        side = 2;
    else if (px - w - r >= vMinX)
        side = 0;
    else if (py + h + r < vMaxY)
        side = 3;

    const double halfW = static_cast<float>(w / 2);
    const double halfH = static_cast<float>(h / 2);
    // A centred window that would stick out past the parent's frame extends the other way instead,
    // if that fits the visible frame. With the parent starting at 100, px 120 and w 200, the left
    // half would reach 20, so side 1 becomes 11.
    if (side == 0 || side == 2) {
        if (py - halfH < fMinY) {
            if (py + h - i < vMaxY) side = side == 0 ? 4 : 6;
        } else if (py + halfH >= fMaxY) {
            if (py - h + i >= vMinY) side = side == 0 ? 5 : 7;
        }
    } else {
        if (px - halfW < fMinX) {
            if (px + w - i < vMaxX) side = side == 1 ? 11 : 9;
        } else if (px + halfW >= fMaxX) {
            if (px - w + i >= vMinX) side = side == 1 ? 10 : 8;
        }
    }
    return side;
}

bool TetherpaneGeometry::isTopArrow() const {
    return isOneOf(side_, {1, 10, 11});
}
bool TetherpaneGeometry::isBottomArrow() const {
    return isOneOf(side_, {3, 8, 9});
}

QPainterPath TetherpaneGeometry::path(Part part) const {
    const double m = viewMargin_;
    // L, X, B and T are the left, right, bottom and top edges of the body, which is the view plus
    // its margin, without the arrow.
    const double L = static_cast<float>(viewFrame_.x() - m);
    const double X = static_cast<float>(viewFrame_.x() + viewFrame_.width() + m);
    double B = static_cast<float>(viewFrame_.y() - m);
    double T = static_cast<float>(viewFrame_.y() + viewFrame_.height() + m);
    const double MX = static_cast<float>((L + X) * 0.5);
    const double MY = static_cast<float>((B + T) * 0.5);
    const double R = cornerRadius_;
    const double A = arrowBaseWidth_;
    const double halfBase = A * 0.5;
    // Window points: the bands are fixed heights whatever the scale.
    if (part == Part::Header) B = T - 40;
    if (part == Part::Footer) T = 39;

    const bool round = R > 0;
    const bool besideArrow = drawsRoundCornerBesideArrow_;
    // A corner is square when rounding is skipped on its side, when it is the inner corner of a
    // band, or when the arrow sits against it and besideArrow is off. Sides 7 and 11 put the arrow
    // by the top left.
    const double rTL = round && !skipRoundingOnLeftSide_ && part != Part::Footer &&
                               !(!besideArrow && isOneOf(side_, {7, 11}))
                           ? R
                           : 0;
    const double rTR = round && !skipRoundingOnRightSide_ && part != Part::Footer &&
                               !(!besideArrow && isOneOf(side_, {5, 10}))
                           ? R
                           : 0;
    const double rBR = round && !skipRoundingOnRightSide_ && part != Part::Header &&
                               !(!besideArrow && isOneOf(side_, {4, 8}))
                           ? R
                           : 0;
    const double rBL =
        round && !skipRoundingOnLeftSide_ && part != Part::Header && !(!besideArrow && isOneOf(side_, {6, 9}))
            ? R
            : 0;
    const bool startsSquare = !round || part == Part::Footer || (!besideArrow && isOneOf(side_, {7, 11}));
    // With left rounding skipped the path may still start R further in; closing it then draws the
    // missing piece of the top edge.
    const double startX = startsSquare ? L : L + R;

    const bool outline = part == Part::Outline;
    // A top or bottom arrow also belongs to the band it touches, so the band's tint covers it.
    const bool topArrow = isTopArrow() && (outline || part == Part::Header);
    const bool bottomArrow = isBottomArrow() && (outline || part == Part::Footer);

    OutlineBuilder b(arrowBaseWidth_, arrowHeight_, hasArrow_);
    b.moveTo(startX, T);
    if (topArrow) {
        // The top edge runs right, so x is the arrow's left base point: L 0, X 200, base 20 and a
        // shift of 50 give 140, with the tip at 150.
        const double x = side_ == 1 ? MX - halfBase + arrowXOffset_ : side_ == 11 ? startX : X - rTR - A;
        b.arrowAt(x, T, {0, 1});
    }
    b.lineTo(X - rTR, T);
    b.cornerTo({X, T}, {X, T - rTR});
    if (outline && isOneOf(side_, {0, 4, 5})) {
        // The right edge runs down, so y is the upper base point: side 4 with B 0, radius 5 and
        // base 20 starts at 25 and has its tip at 15, as arrowInset says.
        const double y = side_ == 0 ? MY + halfBase : side_ == 5 ? T - rTR : B + rBR + A;
        b.arrowAt(X, y, {1, 0});
    }
    b.lineTo(X, B + rBR);
    b.cornerTo({X, B}, {X - rBR, B});
    if (bottomArrow) {
        // The bottom edge runs left, so x is the right base point. arrowXOffset_ plays no part
        // here.
        const double x = side_ == 3 ? MX + halfBase : side_ == 8 ? X - rBR : L + rBL + A;
        b.arrowAt(x, B, {0, -1});
    }
    b.lineTo(L + rBL, B);
    b.cornerTo({L, B}, {L, B + rBL});
    if (outline && isOneOf(side_, {2, 6, 7})) {
        // The left edge runs up, so y is the lower base point: side 6 with the same numbers starts
        // at 5, and the tip is again at 15.
        const double y = side_ == 2 ? MY - halfBase : side_ == 6 ? B + rBL : T - rTL - A;
        b.arrowAt(L, y, {-1, 0});
    }
    b.lineTo(L, T - rTL);
    b.cornerTo({L, T}, {L + rTL, T});
    return b.finish();
}
