/*
 * Checks the placement arithmetic of TetherpaneGeometry without opening a window. A test sets
 * size, side and distance, calls update with the point and an optional area to stay within, and
 * then reads the frames, the arrow offset and the outline path. Coordinates are y-up, so a window
 * below its point has the smaller y. Further tests cover the automatic choice of a side, the
 * lookup of the screen holding a point, the limits in the setters and the header and footer bands.
 */
#include "controls/TetherpaneGeometry.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A 100 x 60 view with the default shape (margin 0, radius 5, arrow 20 x 16): arrow inset 15.
TetherpaneGeometry makeGeometry(TetherpaneSide side, float distance) {
    // The inset of 15 is the radius 5 plus half the arrow's base of 20. It is the distance from a
    // window corner to the arrow tip on the sides where the arrow sits near a corner.
    TetherpaneGeometry geometry;
    geometry.setViewSize({100, 60});
    geometry.setSide(side);
    geometry.setDistance(distance);
    return geometry;
}

// The path point that lies furthest in the given direction: the arrow's tip.
QPointF furthest(const QPainterPath& path, QPointF direction) {
    QPointF best;
    // Starting at minus infinity lets the first element win even with a negative reach, as happens
    // for directions pointing left or down. On a tie the earlier element is kept.
    double bestReach = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = path.elementAt(i);
        const double reach = QPointF::dotProduct(p, direction);
        if (reach > bestReach) {
            bestReach = reach;
            best = p;
        }
    }
    return best;
}

TEST(TetherpaneGeometry, OriginPerSideAndArrowTipAtTheGap) {
    struct Case {
        TetherpaneSide side;
        QRectF frame;
        QPointF outward; // from the window towards the point
    };
    const QPointF point(500, 400);
    const float d = 4;
    // The arrow adds 16 to the view's size on the side facing the point. Side 0 lies left of it: x
    // = 500 - 4 - 116 = 380 and y = 400 - 30 = 370. Side 4 puts the point 15 above the window's
    // lower end (400 - 15 = 385), side 5 puts it 15 below the upper end (400 - 45 = 355). Sides 10
    // and 11 do the same across: 500 - 85 = 415 and 500 - 15 = 485.
    const std::vector<Case> cases = {
        {0, {380, 370, 116, 60}, {1, 0}},  {4, {380, 385, 116, 60}, {1, 0}},
        {5, {380, 355, 116, 60}, {1, 0}},  {2, {504, 370, 116, 60}, {-1, 0}},
        {6, {504, 385, 116, 60}, {-1, 0}}, {7, {504, 355, 116, 60}, {-1, 0}},
        {1, {450, 320, 100, 76}, {0, 1}},  {10, {415, 320, 100, 76}, {0, 1}},
        {11, {485, 320, 100, 76}, {0, 1}}, {3, {450, 404, 100, 76}, {0, -1}},
        {8, {415, 404, 100, 76}, {0, -1}}, {9, {485, 404, 100, 76}, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        TetherpaneGeometry geometry = makeGeometry(c.side, d);
        EXPECT_FALSE(geometry.update(point, std::nullopt));
        EXPECT_EQ(geometry.windowFrame(), c.frame);
        const QPointF tip = furthest(geometry.path(TetherpaneGeometry::Part::Outline), c.outward);
        // The path is relative to the window, and in y-up coordinates topLeft() is its lower left
        // corner. Their sum is the tip on the screen, which must stop d short of the point.
        EXPECT_EQ(geometry.windowFrame().topLeft() + tip, point - c.outward * d);
    }
    EXPECT_EQ(makeGeometry(2, 0).viewFrame(), QRectF()); // nothing laid out before an update
    TetherpaneGeometry right = makeGeometry(2, 0);
    right.update(point, std::nullopt);
    // On side 2 the arrow takes the first 16 points from the left, so the view starts at x = 16;
    // on side 3 it lies under the view, which therefore starts at y = 16.
    EXPECT_EQ(right.viewFrame(), QRectF(16, 0, 100, 60));
    TetherpaneGeometry above = makeGeometry(3, 0);
    above.update(point, std::nullopt);
    EXPECT_EQ(above.viewFrame(), QRectF(0, 16, 100, 60));
}

TEST(TetherpaneGeometry, EdgeFitKeepsTheArrowTipAtThePoint) {
    const QRectF screen(0, 0, 1000, 800);
    struct Case {
        const char* name;
        QPointF point;
        double x;
        float offset;
    };
    // Centred on 980 the window would start at 930 and end at 1030. It moves to 1000 - 100 - 4 =
    // 896, and the arrow moves 930 - 896 = 34 the other way. On the left, 10 - 50 = -40 becomes 4,
    // with offset -44.
    for (const Case& c : {Case{"right edge", {980, 700}, 896, 34}, Case{"left edge", {10, 700}, 4, -44}}) {
        SCOPED_TRACE(c.name);
        TetherpaneGeometry geometry = makeGeometry(1, 4);
        EXPECT_TRUE(geometry.update(c.point, screen));
        EXPECT_EQ(geometry.windowFrame(), QRectF(c.x, 620, 100, 76));
        EXPECT_FLOAT_EQ(geometry.arrowXOffset(), c.offset);
        const QPointF tip = furthest(geometry.path(TetherpaneGeometry::Part::Outline), {0, 1});
        // The middle of the window plus the offset must still hit the point: 896 + 50 + 34 = 980.
        EXPECT_DOUBLE_EQ(geometry.windowFrame().x() + tip.x(), c.point.x());

        // Moving back inside the screen puts the arrow back in the middle.
        EXPECT_TRUE(geometry.update({500, 700}, screen));
        EXPECT_FLOAT_EQ(geometry.arrowXOffset(), 0);
    }
}

// Pushed back up or down onto the area, the window keeps its side and its arrow's offset.
TEST(TetherpaneGeometry, EdgeFitKeepsTheWindowInsideTheAreaTopAndBottom) {
    const QRectF area(0, 40, 1000, 760);
    struct Case {
        const char* name;
        TetherpaneSide side;
        QPointF point;
        double y;
    };
    // The unfitted positions are 100 - 4 - 76 = 20, raised to 40; 760 + 4 = 764, lowered to 800 -
    // 76 = 724; and 50 - 30 = 20, raised to 40. The last case, 400 - 80 = 320, already fits.
    for (const Case& c :
         {Case{"below, near the bottom", 1, {500, 100}, 40}, Case{"above, near the top", 3, {500, 760}, 724},
          Case{"right, near the bottom", 2, {500, 50}, 40}, Case{"inside", 1, {500, 400}, 320}}) {
        SCOPED_TRACE(c.name);
        TetherpaneGeometry geometry = makeGeometry(c.side, 4);
        geometry.update(c.point, area);
        EXPECT_DOUBLE_EQ(geometry.windowFrame().y(), c.y);
        EXPECT_TRUE(area.contains(geometry.windowFrame()));
        EXPECT_FLOAT_EQ(geometry.arrowXOffset(), 0);
    }
}

TEST(TetherpaneGeometry, NoFitWithAParentWindow) {
    TetherpaneGeometry geometry = makeGeometry(1, 4);
    EXPECT_FALSE(geometry.update({980, 700}, std::nullopt));
    // The frame runs to x = 1030, since without an area nothing pulls it back.
    EXPECT_EQ(geometry.windowFrame(), QRectF(930, 620, 100, 76));
    EXPECT_FLOAT_EQ(geometry.arrowXOffset(), 0);
}

TEST(TetherpaneGeometry, AutomaticSide) {
    struct Case {
        const char* name;
        QRectF visible;
        QPointF point;
        TetherpaneSide expected;
    };
    const QRectF screen(0, 0, 1000, 800);
    // The cases show the order of preference: below, right, left, above, and below again if
    // nothing fits. With the point at (500, 50), below would need 76 points and has 50, so right
    // is taken. In the 200-wide area neither side has the 116 points needed, but there is room
    // above.
    const std::vector<Case> cases = {
        {"room below", screen, {500, 700}, 1},
        {"below, near the left edge", screen, {20, 700}, 11},
        {"below, near the right edge", screen, {990, 700}, 10},
        {"no room below: right", screen, {500, 50}, 2},
        {"right, near the bottom edge", screen, {500, 10}, 6},
        {"no room below or right: left", screen, {950, 50}, 0},
        {"only above", {0, 0, 200, 800}, {100, 30}, 3},
        {"nowhere: below", {0, 0, 110, 70}, {55, 30}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(makeGeometry(TetherpaneSideAutomatic, 0).bestSide(c.point, c.visible, c.visible),
                  c.expected);
    }
    // No room below; a parent window whose top edge is near the point turns "left" into
    // "left, extending down".
    EXPECT_EQ(makeGeometry(TetherpaneSideAutomatic, 0)
                  .bestSide({950, 590}, {0, 530, 1000, 200}, {300, 300, 700, 300}),
              5);
}

// Two 1920-wide screens side by side: x = 1920 is the right one's first column, not the left one's
// edge; a point on neither has no screen.
TEST(TetherpaneGeometry, AScreenEdgeBelongsToTheScreenItStarts) {
    // QRectF::contains counts points on the edges as inside, so it would place x = 1920 on both
    // screens. Here the right and top ends are excluded: 3840 and y = 1080 belong to no screen.
    const std::vector<QRectF> screens = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    const std::vector<std::pair<QPointF, std::optional<std::size_t>>> cases = {
        {{0, 0}, 0}, {{1919.5, 500}, 0}, {{1920, 500}, 1}, {{3839, 1079}, 1},
        {{3840, 500}, std::nullopt}, {{100, 1080}, std::nullopt}, {{-1, 0}, std::nullopt}};
    for (const auto& [point, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::make_pair(point.x(), point.y())));
        EXPECT_EQ(frameHolding(point, screens), expected);
    }
}

TEST(TetherpaneGeometry, SetterLimits) {
    TetherpaneGeometry geometry;
    geometry.setViewSize({100, 60});
    geometry.setBorderWidth(2);
    EXPECT_EQ(geometry.borderWidth(), 0) << "the margin is 0, so no border fits";
    geometry.setViewMargin(-3);
    EXPECT_EQ(geometry.viewMargin(), 0);

    // The margin has to be raised before the border, because the border is cut to the margin in
    // force when it is set.
    geometry.setViewMargin(1);
    geometry.setBorderWidth(2);
    EXPECT_EQ(geometry.borderWidth(), 1);
    geometry.setCornerRadius(30);
    EXPECT_EQ(geometry.cornerRadius(), 21) << "(2 + 60 - 20) / 2";
    geometry.setCornerRadius(-1);
    EXPECT_EQ(geometry.cornerRadius(), 0);
    // The radius is back at 21 because it takes part in the arrow's limit: the 62-high shape minus
    // two corners leaves 20, and minus one corner, once the corner beside the arrow is not
    // rounded, leaves 41.
    geometry.setCornerRadius(21);
    geometry.setArrowBaseWidth(50);
    EXPECT_EQ(geometry.arrowBaseWidth(), 20) << "2 + 60 - 21 - 21";
    geometry.setDrawsRoundCornerBesideArrow(false);
    geometry.setArrowBaseWidth(50);
    EXPECT_EQ(geometry.arrowBaseWidth(), 41) << "2 + 60 - 21";
}

TEST(TetherpaneGeometry, BandsCoverTheTopFortyPointsAndTheBottomUpTo39) {
    TetherpaneGeometry geometry = makeGeometry(1, 0);
    geometry.setDrawHeaderFooter(true);
    geometry.update({500, 400}, std::nullopt);
    // On side 1 the body spans y 0 to 60 and the arrow 60 to 76. The header reaches from 20 to 76,
    // so on a view this low the two bands overlap between 20 and 39.
    const QRectF header = geometry.path(TetherpaneGeometry::Part::Header).boundingRect();
    const QRectF footer = geometry.path(TetherpaneGeometry::Part::Footer).boundingRect();
    EXPECT_EQ(header, QRectF(0, 20, 100, 56)) << "40 points under the top edge at 60, and the arrow above it";
    EXPECT_EQ(footer, QRectF(0, 0, 100, 39));
}

} // namespace
