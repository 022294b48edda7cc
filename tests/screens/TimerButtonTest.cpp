/*
 * Drives the timer button from a plain model that is both its data source and its delegate, then
 * reads back its label, image, ring and colours. A test sets the model's fields and calls show(),
 * which pulls them into the button and finishes the ring's animation, so that nothing is checked
 * in mid-sweep. The ring's own tests skip the model and set progress on it directly. The fake
 * scheduler stands in for the clock, so the periodic refresh runs when a test advances it.
 */
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "screens/KTRoundedProgressView.h"
#include "screens/KTTimerButton.h"
#include "tests/controls/GoldenImage.h"
#include "tests/support/FakeScheduler.h"

#include <QLabel>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Answers what the test sets and records clicks.
struct ButtonModel : KTTimerButtonDataSource, KTTimerButtonDelegate {
    int state = 2;
    int style = 0;
    // Seconds: 1500 is 25 minutes, and with as much left as the whole length the ring starts full.
    std::uint64_t length = 1500;
    std::uint64_t left = 1500;
    int clicks = 0;

    int timerState(KTTimerButton*) override { return state; }
    int timerStyle(KTTimerButton*) override { return style; }
    std::uint64_t timerMaxValue(KTTimerButton*) override { return length; }
    std::uint64_t timerCurrentValue(KTTimerButton*) override { return left; }
    void timerButtonDidPressed(KTTimerButton*) override { ++clicks; }
};

class TimerButtonTest : public ::testing::Test {
  protected:
    TimerButtonTest() {
        button->setDelegate(&model);
        button->setDataSource(&model);
    }
    // The appearance is shared by the whole process, so a test that turned it dark must not leave
    // it so for the next one. Being in the destructor, this also runs after a failed assertion.
    ~TimerButtonTest() override { Appearance::instance().setMode(Appearance::Mode::Light); }

    // Shows the model's values with the ring at rest.
    void show() {
        button->updateContent();
        // Jumping to the animation's last moment avoids waiting for it in real time.
        ring().fillAnimation()->setCurrentTime(ring().fillAnimation()->duration());
    }
    KTRoundedProgressView& ring() { return *button->progressView(); }
    // The button as it stands on the screen's back.
    QImage drawn() {
        button->setAutoFillBackground(true);
        // The colour is looked up at each call, so a picture taken in dark mode gets the dark
        // background.
        setPaletteColor(button.get(), QPalette::Window, colorNamed("main_back_color", Qt::white));
        return button->grab().toImage();
    }
    QColor labelColour() { return button->label()->palette().color(QPalette::WindowText); }

    FakeScheduler scheduler;
    ButtonModel model;
    // Declared last, so the scheduler and model exist before the button is built and outlive it.
    std::unique_ptr<KTTimerButton> button = std::make_unique<KTTimerButton>(QRectF(0, 0, 240, 240));
};

TEST_F(TimerButtonTest, IdleWorkOf25MinutesShowsAFullRingInTheWorkColour) {
    show();
    EXPECT_EQ(button->label()->text(), "25:00");
    EXPECT_STREQ(button->imageName(), "Play");
    EXPECT_DOUBLE_EQ(ring().progress(), 1.0);
    EXPECT_EQ(ring().progressLineColor(), applicationRed());
    EXPECT_EQ(labelColour(), applicationRed());

    // 6000 s is 100 minutes: the minutes run on past 59 and no hours appear.
    model.length = model.left = 6000;
    show();
    EXPECT_EQ(button->label()->text(), "100:00");
}

TEST_F(TimerButtonTest, ImageAndColourByStyleAndState) {
    // Style alone picks the colour; the image depends on style and state together, and states 0
    // and 2 share one.
    const struct {
        int style, state;
        const char* image;
        bool green;
    } cases[] = {{0, 0, "Play", false},      {0, 1, "pause", false}, {0, 2, "Play", false},
                 {1, 0, "Play_green", true}, {1, 1, "cross", true},  {1, 2, "Play_green", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " state " << c.state);
        model.style = c.style;
        model.state = c.state;
        show();
        EXPECT_STREQ(button->imageName(), c.image);
        const QColor colour = c.green ? applicationGreen() : applicationRed();
        EXPECT_EQ(ring().progressLineColor(), colour);
        EXPECT_EQ(labelColour(), colour);
    }
}

TEST_F(TimerButtonTest, ALengthOfZeroShowsAFullRing) {
    // Zero left of zero has no ratio, so the ring's value is fixed here as full, not empty or NaN.
    model.length = 0;
    model.left = 0;
    show();
    EXPECT_DOUBLE_EQ(ring().progress(), 1.0);
}

TEST_F(TimerButtonTest, AClickInsideTheRingIsReportedAndOneInACornerIsNot) {
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(120, 120));
    // (200, 110) is 80 right of and 10 above the centre, about 81 away and so within the radius of
    // 120. The corner point (4, 4) is about 164 away, inside the widget but outside the circle.
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(200, 110));
    EXPECT_EQ(model.clicks, 2);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(236, 236));
    EXPECT_EQ(model.clicks, 2);
}

TEST_F(TimerButtonTest, KnobStandsAtTwelveThreeAndSixForNoneAQuarterAndHalf) {
    // Radius 120 - (4 + 10) = 106 about the centre (120, 120), y up.
    const struct {
        double progress;
        QPointF point;
    } cases[] = {{0, {120, 226}}, {0.25, {226, 120}}, {0.5, {120, 14}}};
    // Progress runs clockwise from twelve: a quarter gives x = 120 + 106 = 226, a half gives y =
    // 120 - 106 = 14.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        ring().setProgress(c.progress);
        EXPECT_NEAR(ring().handlePoint().x(), c.point.x(), 1e-3);
        EXPECT_NEAR(ring().handlePoint().y(), c.point.y(), 1e-3);
    }
}

TEST_F(TimerButtonTest, KnobRidesTheRingsAnimationButJumpsAtTheEnds) {
    ring().setProgress(0.5);
    ring().setProgress(0.25, true);
    QVariantAnimation* animation = ring().fillAnimation();
    // Time 0 of the animation still shows the old half, its end the new quarter.
    animation->setCurrentTime(0);
    EXPECT_NEAR(ring().shownHandlePoint().y(), 14, 1e-3) << "still at six o'clock";
    animation->setCurrentTime(animation->duration());
    EXPECT_NEAR(ring().shownHandlePoint().x(), 226, 1e-3) << "at three o'clock";

    // A new interval: the ring sweeps back to full, the knob is at twelve at once.
    ring().setProgress(1.0, true);
    ring().fillAnimation()->setCurrentTime(0);
    // The ring still starts from a quarter, where a riding knob would be at (226, 120); it is at
    // (120, 226) instead.
    EXPECT_NEAR(ring().shownHandlePoint().y(), 226, 1e-3);
    EXPECT_NEAR(ring().shownHandlePoint().x(), 120, 1e-3);
}

TEST_F(TimerButtonTest, OneRefreshRunsPerButtonAndEndsWithIt) {
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    model.left = 600;
    // No show() here: the label can reach 10:00 just through the scheduled refresh reading the
    // model.
    scheduler.advance(0.5);
    EXPECT_EQ(button->label()->text(), "10:00");
    button.reset();
    scheduler.advance(1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(TimerButtonTest, GoldenWorkAtHalfAndARunningBreak) {
    // 750 of 1500 s is half a ring; the break below has 240 of 300 s left, four fifths.
    model.left = 750;
    show();
    EXPECT_TRUE(matchesGolden(drawn(), "timer-button-work-half"));
    model.style = 1;
    model.state = 1;
    model.length = 300;
    model.left = 240;
    show();
    EXPECT_TRUE(matchesGolden(drawn(), "timer-button-break-running"));
}

TEST_F(TimerButtonTest, DarkAppearanceRecoloursRingKnobAndLabel) {
    model.left = 750;
    show();
    // Kept by value before the switch, to prove that the two modes have different reds; otherwise
    // the colour checks below would pass without any recolouring.
    const QColor lightRed = applicationRed();
    Appearance::instance().setMode(Appearance::Mode::Dark);
    show();
    EXPECT_NE(applicationRed(), lightRed);
    EXPECT_EQ(ring().progressLineColor(), applicationRed());
    EXPECT_EQ(labelColour(), applicationRed());
    EXPECT_TRUE(matchesGolden(drawn(), "timer-button-work-half-dark"));
}

} // namespace
