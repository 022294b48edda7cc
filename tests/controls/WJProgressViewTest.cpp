#include "controls/WJProgressView.h"

#include "tests/controls/GoldenImage.h"

#include <QSignalSpy>
#include <QVariantAnimation>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class WJProgressViewTest : public ::testing::Test {
  protected:
    WJProgressViewTest() { view.resize(100, 80); }
    WJProgressView view;
};

TEST_F(WJProgressViewTest, CircleOfDiameter48CentredIn100By80) {
    view.setProgress(0.5);
    // Radius 40 - (6 + 10) = 24 about (50, 40), half a point up and to the right.
    EXPECT_EQ(view.circleRect(), QRectF(26.5, 15.5, 48, 48));
}

TEST_F(WJProgressViewTest, ValuesAreLimitedToZeroToOne) {
    view.setProgress(-0.5);
    EXPECT_EQ(view.progress(), 0);
    EXPECT_EQ(view.shownProgress(), 0);
    view.setProgress(1.5);
    EXPECT_EQ(view.progress(), 1);
    EXPECT_EQ(view.shownProgress(), 1);
}

// A NaN passed the limits and stayed: the ring went blank for good and animations started from NaN.
TEST_F(WJProgressViewTest, ValuesThatAreNotFiniteAreIgnored) {
    WJProgressView full;
    full.resize(100, 80);
    full.setProgress(1);
    const QImage whole = full.grab().toImage();
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(bad);
        view.setProgress(0.25);
        view.setProgress(bad, true);
        EXPECT_EQ(view.progress(), 0.25);
        EXPECT_EQ(view.shownProgress(), 0.25);
        view.setProgress(1);
        EXPECT_EQ(view.grab().toImage(), whole);
    }
}

TEST_F(WJProgressViewTest, AnimatedValueEasesInAndOutOverPointFourSeconds) {
    EXPECT_FLOAT_EQ(static_cast<float>(view.duration()), 0.4f);
    view.setProgress(1, true);
    EXPECT_EQ(view.currentProgress(), 1);
    QVariantAnimation* animation = view.fillAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 400);
    animation->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(view.shownProgress(), 0);
    animation->setCurrentTime(100);
    EXPECT_LT(view.shownProgress(), 0.2) << "slow start";
    animation->setCurrentTime(200);
    EXPECT_NEAR(view.shownProgress(), 0.5, 1e-3);
    animation->setCurrentTime(400);
    EXPECT_DOUBLE_EQ(view.shownProgress(), 1);
}

TEST_F(WJProgressViewTest, NewValueMidAnimationStartsFromTheValueShown) {
    view.setProgress(1, true);
    view.fillAnimation()->setCurrentTime(200);
    const double shown = view.shownProgress();
    view.setProgress(0.25, true);
    view.fillAnimation()->setCurrentTime(0);
    EXPECT_NEAR(view.shownProgress(), shown, 1e-9);
    view.fillAnimation()->setCurrentTime(400);
    EXPECT_DOUBLE_EQ(view.shownProgress(), 0.25);
}

TEST_F(WJProgressViewTest, WidthsAndColoursWaitForTheNextValue) {
    view.setProgress(0);
    view.setBackgroundLineWidth(20);
    EXPECT_EQ(view.circleRect().width(), 48);
    view.setProgress(0);
    EXPECT_EQ(view.circleRect().width(), 80 - 2 * 30);
}

// The timer screen repeats its value twice a second; each repeat restarted the animation, so an
// idle screen ran animation frames most of the time.
TEST_F(WJProgressViewTest, ARepeatedValueStartsNoAnimation) {
    view.setProgress(0.5, true);
    QVariantAnimation* animation = view.fillAnimation();
    animation->setCurrentTime(animation->duration());
    ASSERT_EQ(animation->state(), QAbstractAnimation::Stopped);
    QSignalSpy frames(animation, &QVariantAnimation::valueChanged);
    for (const bool animated : {true, false}) {
        view.setProgress(0.5, animated);
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    }
    // New widths still take, at the value on screen.
    view.setBackgroundLineWidth(20);
    view.setProgress(0.5, true);
    EXPECT_EQ(view.circleRect().width(), 80 - 2 * 30);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(view.shownProgress(), 0.5);

    // Repeated mid-way, the animation runs on; unanimated, it lands at once.
    view.setProgress(1, true);
    animation->setCurrentTime(200);
    view.setProgress(1, true);
    EXPECT_EQ(animation->currentTime(), 200);
    view.setProgress(1, false);
    EXPECT_EQ(view.shownProgress(), 1);
}

// A running timer's ring was animated on every tick (twice a second) though each tick moves it by a
// fraction of a pixel: the animation's frames repainted it dozens of times a second while it ran.
TEST_F(WJProgressViewTest, AStepUnderAPixelLandsAtOnceAndALargerOneIsAnimated) {
    view.setProgress(0.5);
    const double circumference = M_PI * view.circleRect().width();
    const struct {
        double step;
        bool animated;
    } cases[] = {{0.3 / circumference, false}, {-0.3 / circumference, false}, {3 / circumference, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const double target = view.progress() + c.step;
        view.setProgress(target, true);
        QVariantAnimation* animation = view.fillAnimation();
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->state() == QAbstractAnimation::Running, c.animated);
        if (!c.animated) {
            EXPECT_DOUBLE_EQ(view.shownProgress(), target);
        }
        animation->setCurrentTime(animation->duration());
    }
}

TEST_F(WJProgressViewTest, GoldenRings) {
    for (double value : {0.0, 0.25, 1.0}) {
        view.setProgress(value);
        const QString name = QStringLiteral("progress-ring-%1").arg(static_cast<int>(value * 100));
        EXPECT_TRUE(matchesGolden(view.grab().toImage(), name)) << name.toStdString();
    }
}

} // namespace
