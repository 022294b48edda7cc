#include "controls/YUpGeometry.h"

#include <QRect>
#include <gtest/gtest.h>

namespace {

TEST(YUpGeometry, RectanglesInABox) {
    struct Case {
        const char* name;
        QRectF yUp;
        QRectF qt;
    };
    // A 200 x 100 box.
    const std::vector<Case> cases = {
        {"on the bottom edge", {10, 0, 50, 20}, {10, 80, 50, 20}},
        {"on the top edge", {10, 80, 50, 20}, {10, 0, 50, 20}},
        {"whole box", {0, 0, 200, 100}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YUpGeometry::toQt(c.yUp, 100), c.qt);
        EXPECT_EQ(YUpGeometry::fromQt(c.qt, 100), c.yUp);
    }
    EXPECT_EQ(YUpGeometry::toQt(QPointF(3, 0), 100), QPointF(3, 100));
    EXPECT_EQ(YUpGeometry::painterTransform(100).map(QPointF(3, 10)), QPointF(3, 90));
}

TEST(YUpGeometry, RectanglesOnTheVirtualDesktop) {
    // Primary screen 1920 x 1080 at the origin; a second, 1280 x 1024 screen to its right whose
    // top is level with the primary's top, so its bottom sits 56 points above the primary's.
    const QRect primary(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        QRectF yUp;
        QRectF qt;
    };
    const std::vector<Case> cases = {
        {"primary bottom edge", {100, 0, 300, 40}, {100, 1040, 300, 40}},
        {"primary top edge", {100, 1040, 300, 40}, {100, 0, 300, 40}},
        {"second screen bottom edge", {2000, 56, 300, 40}, {2000, 984, 300, 40}},
        {"second screen top edge", {2000, 1040, 300, 40}, {2000, 0, 300, 40}},
        {"second screen as a whole", {1920, 56, 1280, 1024}, {1920, 0, 1280, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YUpGeometry::screenToQt(c.yUp, primary), c.qt);
        EXPECT_EQ(YUpGeometry::screenFromQt(c.qt, primary), c.yUp);
    }
}

} // namespace
