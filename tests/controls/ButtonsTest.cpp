/*
 * Checks button classes by sending them mouse events and by grabbing what they paint. The flat
 * button is made of a back view and a title label, so its tests look at both parts and at a click
 * that has to pass through the title. Others check the delegate call after a press and release,
 * the recolouring of a pressed button's image and the raised title. A window is shown only where a
 * click has to find its own way to the button.
 */
#include "controls/YQButtonTextTopCell.h"
#include "controls/ZKButtonCell.h"
#include "controls/ZKButton_event.h"
#include "controls/ZKButton_eventDelegate.h"
#include "controls/ZKFlatButton.h"
#include "controls/ZKFlatButtonBackView.h"
#include "controls/ZKFlatButtonField.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/PixelCount.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Paints the whole widget anew at each call, so it sees the current state and needs no shown
// window.
QColor pixelAt(QWidget& widget, QPoint point) {
    return widget.grab().toImage().pixelColor(point);
}

TEST(ZKFlatButton, DefaultsGreyBackAndRedTitle) {
    ZKFlatButton button;
    button.resize(120, 32);
    button.setButtonTitle("Sign In");
    EXPECT_EQ(button.titleLabel()->palette().color(QPalette::WindowText), colorWithHEX(0xFF1010));
    EXPECT_EQ(pixelAt(*button.backView(), {10, 16}), QColor(128, 128, 128));
    // The title is centred: as much room above it as below.
    const QRect title = button.titleLabel()->geometry();
    // QRect::bottom() is top + height - 1, hence the extra 1. A label 17 high in the 32 leaves 7
    // above and 8 below, so a difference of 1 is allowed.
    EXPECT_LE(std::abs(title.top() - (32 - title.bottom() - 1)), 1);
    EXPECT_EQ(title.width(), 120);
}

// The title label took the button's text role and drew every title black, whatever its colour.
TEST(ZKFlatButton, TitleIsDrawnInItsColour) {
    struct Case {
        const char* name;
        QColor set;
        QColor drawn;
    };
    const std::vector<Case> cases = {{"none set", QColor(), colorWithHEX(0xFF1010)},
                                     {"white", QColor(Qt::white), QColor(Qt::white)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKFlatButton button;
        button.resize(120, 32);
        button.setButtonTitle("Sign In");
        if (c.set.isValid()) button.setTextColor(c.set);
        const QImage image = button.grab().toImage();
        // Smoothed letter edges blend with the back, so near matches are counted and not exact
        // ones, with a wider range around black to catch dark edges too.
        EXPECT_GT(pixelsNear(image, c.drawn, 16), 20);
        EXPECT_EQ(pixelsNear(image, Qt::black, 60), 0);
    }
}

TEST(ZKFlatButton, PressShowsTheSelectedBackOnlyWhenThereIsOne) {
    ZKFlatButton button;
    button.resize(120, 32);
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 16});
    EXPECT_EQ(button.backView()->color().rgb(), qRgb(128, 128, 128));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 16});

    // From here a press has a colour to show, and the release has to bring the grey back.
    button.setSelectedBackColor(colorWithHEX(0x0B8A71));
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 16});
    EXPECT_EQ(button.backView()->color(), colorWithHEX(0x0B8A71));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 16});
    EXPECT_EQ(button.backView()->color().rgb(), qRgb(128, 128, 128));
}

TEST(ZKFlatButton, ClickOnTheTitleReachesTheButton) {
    QWidget window;
    window.resize(200, 60);
    auto* button = new ZKFlatButton(&window);
    button->setGeometry(40, 14, 120, 32);
    button->setButtonTitle("Sign In");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // Through the window, so the click lands on whatever lies under the title's centre.
    const QPoint titleCentre = button->titleLabel()->geometry().center() + button->pos();
    // Qt looks for the widget under the point, so a label that kept mouse events for itself would
    // make this fail. The position is in window coordinates, hence the button's own 40, 14 added
    // to the label's centre.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, titleCentre);
    EXPECT_EQ(clicked.count(), 1);
}

class PressRecorder : public ZKButton_eventDelegate {
  public:
    void buttonDidPressedWithEvent(ZKButton_event*, const QMouseEvent& mouseDown) override {
        presses.push_back(mouseDown.position().toPoint());
    }
    std::vector<QPoint> presses;
};

TEST(ZKButton_event, ReportsThePressAfterReleaseAndOnlyInside) {
    ZKButton_event button;
    button.resize(40, 30);
    PressRecorder recorder;
    button.setDelegate(&recorder);
    // Press and release both lie inside but apart, which shows that the reported point is that of
    // the press.
    QTest::mousePress(&button, Qt::LeftButton, {}, {10, 12});
    EXPECT_TRUE(recorder.presses.empty()) << "not before the release";
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {30, 20});
    EXPECT_EQ(recorder.presses, std::vector<QPoint>{QPoint(10, 12)});

    QTest::mouseClick(&button, Qt::LeftButton, {}, {0, 12}); // on the edge, not inside
    EXPECT_EQ(recorder.presses.size(), 1u);
}

TEST(ZKButtonCell, TintRecoloursOpaqueEnoughPixelsOfEveryBitmap) {
    // Pixel (x, 0) has alpha 99 + x: only x >= 1 is opaque enough.
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Without premultiplication 10, 20, 30 stay exact at an alpha of 99, so the untouched
        // pixels can be compared by value.
        QImage image(4, 4, QImage::Format_ARGB32);
        // At ratio 2 the 4 by 4 pixels measure 2 by 2 points; recolouring by points would reach a
        // quarter of them.
        image.setDevicePixelRatio(ratio);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(x, y, qRgba(10, 20, 30, 99 + x));
        const QImage tinted = ZKButtonCell::tintedImage(image, colorWithHEX(0x0B8A71));
        ASSERT_EQ(tinted.size(), image.size());
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(tinted.pixel(0, y), qRgba(10, 20, 30, 99));
            // Alpha 100, 101 and 102 take the tint and become fully opaque, while 99 above keeps
            // colour and alpha.
            for (int x = 1; x < 4; ++x)
                EXPECT_EQ(tinted.pixel(x, y), qRgba(0x0B, 0x8A, 0x71, 255));
        }
    }
}

TEST(ZKButtonCell, DrawsTheTintOnlyWhilePressed) {
    ZKButtonCell button;
    button.resize(20, 20);
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::black);
    button.setImage(image);
    EXPECT_EQ(pixelAt(button, {10, 10}), QColor(Qt::black));
    button.setDown(true);
    EXPECT_EQ(pixelAt(button, {10, 10}), colorWithHEX(0x0B8A71));
}

TEST(YQButtonTextTopCell, TitleSitsOnePointHigher) {
    YQButtonTextTopCell button;
    button.setText("OK");
    QPushButton plain;
    plain.setText("OK");
    QStyleOptionButton option;
    option.initFrom(&plain);
    // initFrom() takes over the plain button's state and size; the rect is then replaced by the
    // bounds given to the tested button, so both answers are for 80 by 24.
    option.rect = QRect(0, 0, 80, 24);
    const QRect standard = plain.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &plain);
    EXPECT_EQ(button.titleRectForBounds(QRect(0, 0, 80, 24)), standard.translated(0, -1));
}

} // namespace
