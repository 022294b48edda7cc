/*
 * Checks small desktop controls by their properties, by simulated mouse clicks and, at the end, by
 * one picture compared with a stored image. The segment control asks its data source for a count
 * and colours, builds one circle for each segment and reports clicks to its delegate; one helper
 * class plays both parts and records the reports. The last test draws several controls side by
 * side, so one stored image covers them together.
 */
#include "controls/BackgroundView.h"
#include "controls/GUBackView.h"
#include "controls/KTSliderCell.h"
#include "controls/ZKClickTransparentLabel.h"
#include "controls/ZKColorCircleView.h"
#include "controls/ZKColorSegmentControl.h"
#include "controls/ZKColorSegmentControlDataSource.h"
#include "controls/ZKColorSegmentControlDelegate.h"
#include "controls/ZKColorView.h"
#include "controls/ZKFirstMouseImageView.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/GoldenImage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Plays data source and delegate at once. The count of 3 has to match both colour lists below,
// which are indexed without a check, so a fourth segment needs a fourth entry in each.
class Colours : public ZKColorSegmentControlDataSource, public ZKColorSegmentControlDelegate {
  public:
    std::size_t numberOfSegmentsForSegmentControl(ZKColorSegmentControl*) override { return 3; }
    QColor colorSegmentControlColorForSegmentAtIndex(ZKColorSegmentControl*, std::size_t index) override {
        return std::vector<QColor>{colorWithHEX(0xFF7677), colorWithHEX(0xFEE13F),
                                   colorWithHEX(0x6FBFFC)}[index];
    }
    QColor colorSegmentControlBorderColorForSegmentAtIndex(ZKColorSegmentControl*,
                                                           std::size_t index) override {
        return std::vector<QColor>{colorWithHEX(0xE15556), colorWithHEX(0xEEBB3F),
                                   colorWithHEX(0x429DE3)}[index];
    }
    void colorSegmentControlDidSelectSegmentAtIndex(ZKColorSegmentControl*, std::size_t index) override {
        reported.push_back(index);
    }
    // Holds the reports in order, deselections included as NotFound.
    std::vector<std::size_t> reported;
};

// The two colours lie on opposite diagonals, so a mirrored picture looks different from the right
// one.
QImage checkerImage() {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(colorWithHEX(0x62C6A6));
    image.setPixelColor(0, 0, colorWithHEX(0xFD8F86));
    image.setPixelColor(1, 1, colorWithHEX(0xFD8F86));
    return image;
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(GUBackView, DefaultsToWhite97) {
    GUBackView view;
    EXPECT_EQ(view.backColor(), QColor::fromRgbF(0.97f, 0.97f, 0.97f));
    view.setBackColor(Qt::red);
    EXPECT_EQ(view.backColor(), QColor(Qt::red));
    // An invalid colour brings the default back.
    view.setBackColor(QColor());
    EXPECT_EQ(view.backColor(), QColor::fromRgbF(0.97f, 0.97f, 0.97f));
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
}

TEST(ZKClickTransparentLabel, LetsClicksThroughUntilTurnedOff) {
    ZKClickTransparentLabel label;
    EXPECT_TRUE(label.clickTransparent());
    label.setClickTransparent(false);
    EXPECT_FALSE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ZKFirstMouseImageView, TheClickThatActivatesItsWindowIsItsClick) {
    QWidget window;
    auto* view = new ZKFirstMouseImageView(&window);
    view->setPixmap(QPixmap::fromImage(checkerImage()));
    view->resize(20, 20);
    // A second window takes the activation, so the click below arrives while the view's own window
    // is inactive.
    QWidget other;
    window.show();
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window.isActiveWindow());
    int clicks = 0;
    QObject::connect(view, &ZKFirstMouseImageView::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ZKFirstMouseImageView::acceptsFirstMouse());
}

TEST(ZKColorSegmentControl, LaysOutCirclesAndTogglesTheSelection) {
    Colours colours;
    ZKColorSegmentControl control;
    EXPECT_TRUE(control.colorCirclesArray().empty()) << "no data source, no circles";
    control.resize(120, 30);
    control.setDelegate(&colours);
    control.setDataSource(&colours);
    ASSERT_EQ(control.colorCirclesArray().size(), 3u);
    // Spacing (120 - 3 * 30) / 3 = 10: circles at 5, 45, 85.
    std::vector<QRect> frames;
    for (ZKColorCircleView* circle : control.colorCirclesArray())
        frames.push_back(circle->geometry());
    EXPECT_EQ(frames, (std::vector<QRect>{{5, 0, 30, 30}, {45, 0, 30, 30}, {85, 0, 30, 30}}));

    // The first click selects, and a second on the same circle clears the selection. The delegate
    // hears of both, the second time with NotFound.
    click(control.colorCirclesArray()[1]);
    EXPECT_EQ(control.selectedIndex(), 1u);
    EXPECT_TRUE(control.colorCirclesArray()[1]->isSelected());
    click(control.colorCirclesArray()[1]);
    EXPECT_EQ(control.selectedIndex(), ZKColorSegmentControl::NotFound);
    for (ZKColorCircleView* circle : control.colorCirclesArray())
        EXPECT_FALSE(circle->isSelected());
    EXPECT_EQ(colours.reported, (std::vector<std::size_t>{1, ZKColorSegmentControl::NotFound}));

    control.setEnabled(false);
    click(control.colorCirclesArray()[2]);
    EXPECT_EQ(colours.reported.size(), 2u) << "a disabled circle ignores clicks";
}

TEST(KTSliderCell, KnobImageIsCentredOnTheKnob) {
    KTSliderCell slider;
    slider.resize(120, 24);
    QImage knob(30, 30, QImage::Format_ARGB32);
    knob.fill(Qt::blue);
    slider.setKnobImage(knob);
    // Painting the slider first means the knob is measured as drawn.
    slider.grab();
    const QRectF drawn = slider.currentKnobRect();
    // One unit of slack allows for rounding. An image 30 high centred in a slider 24 high begins
    // about 3 above it, hence the negative top.
    EXPECT_GE(drawn.width(), 30);
    EXPECT_LE(drawn.width(), 31);
    EXPECT_LT(drawn.top(), 0) << "a larger image overhangs the knob";
}

TEST(BackViews, Golden) {
    // The row owns the controls placed in it from left to right, at x = 0, 40, 80, 120 and 260.
    // They don't overlap, so each can be told apart in the picture.
    QWidget row;
    row.resize(400, 40);
    auto* back = new GUBackView(&row);
    back->setGeometry(0, 0, 40, 40);
    auto* colour = new ZKColorView(&row);
    colour->setGeometry(40, 0, 40, 40);
    colour->setBackgroundColor(colorWithHEX(0x499BF8));
    auto* picture = new BackgroundView(&row);
    picture->setGeometry(80, 0, 40, 40);
    picture->setColor(Qt::black); // the image wins
    picture->setImage(checkerImage());
    Colours colours;
    auto* filled = new ZKColorSegmentControl(&row);
    filled->setGeometry(120, 5, 130, 30);
    // Set before the selection, because the control has no circles without a data source.
    filled->setDataSource(&colours);
    filled->setSelectedIndex(1);
    auto* stroked = new ZKColorSegmentControl(&row);
    stroked->setGeometry(260, 5, 130, 30);
    stroked->setDataSource(&colours);
    // The same control with another border type and another circle selected, so both ways of
    // drawing show up in the one picture.
    stroked->setBorderType(1);
    stroked->setSelectedIndex(0);
    EXPECT_TRUE(matchesGolden(row.grab().toImage(), "back-views"));
}

} // namespace
