/*
 * Tests the Tetherpane window itself: its flags, its hold on the view it shows, its place on the
 * screen and its drawn background. A pane is created around a caller's QWidget, styled through its
 * setters, and then examined through its Qt geometry, its geometry model or its background image,
 * in two tests against stored goldens. The view has to outlive the pane, which takes it as a child
 * and gives it back when destroyed.
 */
#include "controls/Tetherpane.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/GoldenImage.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The look both screens give it: radius 9, margin 1, border 1, the named colours.
void styleAsScreens(Tetherpane& pane) {
    pane.setCornerRadius(9);
    // The margin is set before the border because the geometry limits the border to the margin.
    pane.setViewMargin(1);
    pane.setBorderWidth(1);
    pane.setBackgroundColor(colorNamed("main_back_color", Qt::white));
    pane.setBorderColor(colorNamed("window_border_color", Qt::gray));
}

TEST(Tetherpane, NeedsAView) {
    EXPECT_EQ(Tetherpane::create(nullptr, {10, 10}, nullptr, 1), nullptr);
}

TEST(Tetherpane, FramelessToolWindowCarryingItsViewWithoutOwningIt) {
    QWidget view;
    view.resize(160, 100);
    {
        auto pane = Tetherpane::create(&view, {300, 500}, nullptr, 1, 2);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(pane->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(pane->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(view.parentWidget(), pane.get());
        // Below the point: y-up frame (220, 382, 160, 116) on the primary screen.
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        // The frame comes from 300 - 80 = 220 across and 500 - 2 - 116 = 382 up, where 116 is the
        // view's 100 plus 16 for the arrow. Qt counts y downwards, hence the conversion; inside
        // the pane the arrow takes the top 16 rows and the view starts below them.
        EXPECT_EQ(pane->geometry(), YUpGeometry::screenToQt(QRectF(220, 382, 160, 116), primary).toRect());
        EXPECT_EQ(view.geometry(), QRect(0, 16, 160, 100));
    }
    EXPECT_EQ(view.parentWidget(), nullptr); // still alive, handed back
}

TEST(Tetherpane, AutomaticSideIsKeptWhenMoving) {
    QWidget view;
    view.resize(100, 60);
    auto pane = Tetherpane::create(&view, {300, 400});
    EXPECT_EQ(pane->side(), 1);
    pane->moveToPoint({300, 20}); // no longer fits below: pushed up onto the screen, still below
    EXPECT_EQ(pane->side(), 1);
    // Unfitted, the window would start at 20 - 76 = -56; it is raised to 0.
    EXPECT_EQ(pane->geometryModel().windowFrame(), QRectF(250, 0, 100, 76));
}

TEST(Tetherpane, GoldenBelowWithHeaderAndFooter) {
    QWidget view;
    view.resize(160, 100);
    auto pane = Tetherpane::create(&view, {300, 500}, nullptr, 1);
    styleAsScreens(*pane);
    pane->setDrawHeaderFooter(true);
    EXPECT_TRUE(matchesGolden(pane->backgroundImage(), "tetherpane-side1-header-footer"));
}

// As the details window hangs beside the main window: side 2, no arrow.
class TetherpaneBesideParent : public ::testing::Test {
  protected:
    std::unique_ptr<Tetherpane> makePane(QSize viewSize) {
        parent.setGeometry(100, 100, 300, 200);
        view.resize(viewSize);
        auto pane = Tetherpane::create(&view, {300, 100}, &parent, 2);
        styleAsScreens(*pane);
        pane->setHasArrow(false);
        return pane;
    }
    // Fixture members outlive the pane, which is a local of the test body, so parent and view
    // still exist when it is destroyed.
    QWidget parent;
    QWidget view;
};

TEST_F(TetherpaneBesideParent, ArrowRoomStaysTransparent) {
    auto pane = makePane({120, 80});
    const QImage& image = pane->backgroundImage();
    // The width is 16 for the arrow's room plus the 120-wide view with a margin of 1 on both
    // sides; the height is 80 + 2. The room is kept although the arrow is switched off.
    ASSERT_EQ(image.size(), QSize(16 + 122, 82));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    // An opaque pixel in the middle of the body shows that the transparent strip is not simply an
    // empty image.
    EXPECT_EQ(qAlpha(image.pixel(16 + 60, 40)), 255);
    EXPECT_FLOAT_EQ(pane->geometryModel().arrowXOffset(), 0);
}

TEST_F(TetherpaneBesideParent, GoldenWithSquareRightCorners) {
    auto pane = makePane({160, 100});
    pane->setSkipRoundingOnRightSide(true);
    EXPECT_TRUE(matchesGolden(pane->backgroundImage(), "tetherpane-side2-square-right"));
}

} // namespace
