/*
 * Drives a switch of 100 by 26 points with simulated mouse and key events, then compares its
 * state, the clicked signals it sent and the pixels it paints with expected values. The key and
 * drag tables reuse one switch for all their rows, so a row first allows or forbids the mixed
 * state, then sets the start state, then acts. Time passes through the fake scheduler, which lets
 * a press be held without real waiting. The look is shared by the whole process, so a test that
 * changes it puts the light one back.
 */
#include "controls/Brisktoggle.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/PixelCount.h"

#include "tests/controls/GoldenImage.h"
#include "tests/controls/input/InputTestSupport.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Cell = BrisktoggleCell;

class BrisktoggleTest : public ::testing::Test {
  protected:
    BrisktoggleTest() { toggle.resize(100, 26); }

    // Presses, moves once and releases, all at half height. The pause is virtual time between the
    // move and the release.
    void drag(double fromX, double toX, double secondsBeforeRelease = 0) {
        sendMouse(&toggle, QEvent::MouseButtonPress, {fromX, 13});
        sendMouse(&toggle, QEvent::MouseMove, {toX, 13});
        scheduler.advance(secondsBeforeRelease);
        sendMouse(&toggle, QEvent::MouseButtonRelease, {toX, 13});
    }

    // The switch on the look's back colour, as a window of ours shows it.
    QImage renderOnBack() {
        QWidget panel;
        panel.setAutoFillBackground(true);
        setPaletteColor(&panel, QPalette::Window, colorNamed("main_back_color", Qt::white));
        panel.resize(toggle.size());
        toggle.setParent(&panel);
        // setParent() hides a widget, so the switch has to be shown again on every call before the
        // panel is drawn.
        toggle.show();
        const QImage image = renderWidget(panel);
        // The panel deletes its children when it goes out of scope, but the switch is a member of
        // the fixture. Taking it out first keeps it from being destroyed twice.
        toggle.setParent(nullptr);
        return image;
    }

    // Members are built from top to bottom and destroyed in reverse, so both fakes exist before
    // the switch and outlast it. The spy comes last because it connects to the switch.
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    Brisktoggle toggle;
    QSignalSpy actions{&toggle, &QAbstractButton::clicked};
};

// An inset of 1 leaves 98 by 24 of the frame, and half of 98 gives the thumb its width of 49. The
// centres are x plus 24.5: 25.5 for off, 74.5 for on and 49 for mixed.
TEST_F(BrisktoggleTest, ThumbCoversOneHalfOfTheInsetFrame) {
    struct Case {
        int state;
        QRectF thumb;
    };
    // Mixed is centred counting from 0, so it sits half a point left of the inset middle.
    const std::vector<Case> cases = {{Cell::OffState, {1, 1, 49, 24}},
                                     {Cell::OnState, {50, 1, 49, 24}},
                                     {Cell::MixedState, {24.5, 1, 49, 24}}};
    Cell cell;
    cell.setAllowsMixedState(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        cell.setState(c.state);
        EXPECT_EQ(cell.thumbRectInFrame({0, 0, 100, 26}), c.thumb);
        EXPECT_EQ(cell.centerXForThumbWithFrame({0, 0, 100, 26}), c.thumb.center().x());
    }
}

TEST_F(BrisktoggleTest, MixedIsOnlyKeptWhileAllowed) {
    toggle.setState(Cell::MixedState);
    EXPECT_EQ(toggle.state(), Cell::OffState);
    toggle.setAllowsMixedState(true);
    toggle.setState(Cell::MixedState);
    EXPECT_EQ(toggle.state(), Cell::MixedState);
    // Taking the permission away also changes a state already set: mixed turns to off without
    // another setState().
    toggle.setAllowsMixedState(false);
    EXPECT_EQ(toggle.state(), Cell::OffState);
}

TEST_F(BrisktoggleTest, ArrowKeysStepOnReleaseAndBeepAtTheEnds) {
    struct Case {
        bool mixed;
        int from;
        Qt::Key key;
        int to;
        int beeps;
    };
    // The keys walk along off, on, or along off, mixed, on when mixed is allowed. A step past
    // either end leaves the state alone and beeps once.
    const std::vector<Case> cases = {
        {false, Cell::OffState, Qt::Key_Right, Cell::OnState, 0},
        {false, Cell::OnState, Qt::Key_Right, Cell::OnState, 1},
        {false, Cell::OnState, Qt::Key_Left, Cell::OffState, 0},
        {false, Cell::OffState, Qt::Key_Left, Cell::OffState, 1},
        {true, Cell::OffState, Qt::Key_Right, Cell::MixedState, 0},
        {true, Cell::MixedState, Qt::Key_Right, Cell::OnState, 0},
        {true, Cell::OnState, Qt::Key_Right, Cell::OnState, 1},
        {true, Cell::OnState, Qt::Key_Left, Cell::MixedState, 0},
        {true, Cell::MixedState, Qt::Key_Left, Cell::OffState, 0},
        {true, Cell::OffState, Qt::Key_Left, Cell::OffState, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mixed " << c.mixed << " from " << c.from << " key " << c.key);
        // The permission has to come before the state, since mixed falls back to off while it is
        // not allowed.
        toggle.setAllowsMixedState(c.mixed);
        toggle.setState(c.from);
        const int beepsBefore = alerts.beepCount();
        QTest::keyPress(&toggle, c.key);
        EXPECT_EQ(toggle.state(), c.from) << "nothing happens on key down";
        QTest::keyRelease(&toggle, c.key);
        EXPECT_EQ(toggle.state(), c.to);
        EXPECT_EQ(alerts.beepCount() - beepsBefore, c.beeps);
    }
    // The spy is not cleared between rows, so this covers all ten of them, the setState() calls
    // included.
    EXPECT_EQ(actions.count(), 0) << "keys send no action";
}

TEST_F(BrisktoggleTest, ClickTogglesAndSendsTheAction) {
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, {30, 13});
    EXPECT_EQ(toggle.state(), Cell::OnState);
    // The same point in the left half turns the switch on and then off, so the result depends on
    // the current state and not on the half that was hit.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, {30, 13});
    EXPECT_EQ(toggle.state(), Cell::OffState);
    EXPECT_EQ(actions.count(), 2);

    // With mixed allowed, clicks go round from on to off, mixed and on again, whereas the arrow
    // keys stop at the ends.
    toggle.setAllowsMixedState(true);
    toggle.setState(Cell::OnState);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, {30, 13});
        seen.push_back(toggle.state());
    }
    EXPECT_EQ(seen, (std::vector<int>{Cell::OffState, Cell::MixedState, Cell::OnState}));
}

TEST_F(BrisktoggleTest, DragLeavesTheStateUnderTheThumbCentre) {
    struct Case {
        const char* name;
        bool mixed;
        int from;
        double fromX, toX, pause;
        int to;
    };
    // Without mixed the middle at 50 parts off from on: a release at 80 gives on, and 65 is still
    // right of it. With mixed the width splits into thirds, at about 33 and 67, so 50 gives mixed
    // and 99 gives on.
    const std::vector<Case> cases = {
        {"off thumb dragged to the right half", false, Cell::OffState, 25, 80, 0, Cell::OnState},
        {"on thumb dragged a little left stays on", false, Cell::OnState, 75, 65, 0, Cell::OnState},
        // Regression: the click test compared signed distances, so a quick drag to the left
        // counted as a click and toggled an off switch on.
        {"quick drag left of an off switch stays off", false, Cell::OffState, 60, 10, 0, Cell::OffState},
        {"small move held past the click time is a drag", false, Cell::OffState, 25, 28, 0.5, Cell::OffState},
        {"thumb left in the middle third is mixed", true, Cell::OffState, 25, 50, 0, Cell::MixedState},
        {"thumb pushed to the right third is on", true, Cell::OffState, 25, 99, 0, Cell::OnState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toggle.setAllowsMixedState(c.mixed);
        toggle.setState(c.from);
        actions.clear();
        drag(c.fromX, c.toX, c.pause);
        EXPECT_EQ(toggle.state(), c.to);
        // A drag that ends in its start state is silent, and a change sends one signal.
        EXPECT_EQ(actions.count(), c.to == c.from ? 0 : 1);
        EXPECT_FALSE(toggle.isDown());
    }
}

TEST_F(BrisktoggleTest, SmallQuickMoveIsStillAClick) {
    // Three points, as in the held row of the drag table, but with no pause. The time makes the
    // difference: this toggles, while 25 to 28 held for 0.5 s stays off.
    drag(30, 33);
    EXPECT_EQ(toggle.state(), Cell::OnState);
    EXPECT_EQ(actions.count(), 1);
}

TEST_F(BrisktoggleTest, LabelsTrackAndThumbColours) {
    toggle.setState(Cell::OnState);
    const QImage on = renderWidget(toggle);
    // Column 0 lies on the border, 4 on the bare track and 97 inside the thumb, which spans 50 to
    // 99. White 0.7 is 178.5 of 255 and 0.95 is 242.25, so a tolerance of 1 takes up the rounding.
    EXPECT_NEAR(qGray(on.pixel(0, 13)), 179, 1) << "border, white 0.7";
    EXPECT_NEAR(qGray(on.pixel(4, 13)), 242, 1) << "track, white 0.95";
    EXPECT_EQ(on.pixelColor(97, 13), QColor(255, 255, 255)) << "thumb over the right half";

    // Labels are drawn in the text grey; with mixed allowed they are not drawn at all.
    const auto labelPixels = [](const QImage& image) {
        // The area is 38 by 20 pixels left of the thumb, where the on label stands. The track, at
        // about 242, is above the limit of 200 and does not count.
        int count = 0;
        for (int y = 3; y < 23; ++y)
            for (int x = 6; x < 44; ++x)
                count += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        return count;
    };
    EXPECT_GT(labelPixels(on), 10);
    toggle.setAllowsMixedState(true);
    EXPECT_EQ(labelPixels(renderWidget(toggle)), 0);
}

TEST_F(BrisktoggleTest, DisabledSwitchIsDimmedButShowsItsThumb) {
    toggle.setState(Cell::OnState);
    toggle.setEnabled(false);
    const QImage image = renderOnBack();
    EXPECT_GT(qGray(image.pixel(4, 13)), 242) << "track dimmed toward the back";
    EXPECT_LT(qGray(image.pixel(4, 13)), 255);
    EXPECT_EQ(image.pixelColor(97, 13), QColor(255, 255, 255)) << "thumb still on the right";
}

// In the dark look a white veil turned a disabled switch light, its labels at 1.6:1 on the track.
TEST_F(BrisktoggleTest, ADisabledSwitchIsDimmerInEitherLookAndItsLabelsStayReadable) {
    // The on-label stands on the track left of the thumb.
    const auto labelContrast = [](const QImage& image) {
        // The reference is the track pixel of the same image, so the ratio includes whatever the
        // dimming did to both label and track.
        return strongestContrast(image, QRect(6, 3, 38, 20), image.pixelColor(4, 13));
    };
    toggle.setState(Cell::OnState);
    for (const auto mode : {Appearance::Mode::Light, Appearance::Mode::Dark}) {
        SCOPED_TRACE(mode == Appearance::Mode::Dark ? "dark" : "light");
        Appearance::instance().setMode(mode);
        toggle.setEnabled(true);
        const QImage enabled = renderOnBack();
        toggle.setEnabled(false);
        const QImage disabled = renderOnBack();
        const QColor back = colorNamed("main_back_color", Qt::white);
        EXPECT_LT(contrastRatio(disabled.pixelColor(0, 13), back), contrastRatio(enabled.pixelColor(0, 13), back))
            << "border";
        // Equality is allowed here, because a thumb that already has the back's colour cannot get
        // any fainter.
        EXPECT_LE(contrastRatio(disabled.pixelColor(97, 13), back),
                  contrastRatio(enabled.pixelColor(97, 13), back))
            << "thumb";
        EXPECT_GE(labelContrast(disabled), 3.0);
    }
    Appearance::instance().setMode(Appearance::Mode::Light);
}

TEST_F(BrisktoggleTest, DrawingsWithoutLabels) {
    // With the labels off no text is painted, so the stored images do not depend on the font.
    toggle.cell().setShowsOnOffLabels(false);
    toggle.setState(Cell::OnState);
    EXPECT_TRUE(matchesGolden(renderWidget(toggle), QStringLiteral("brisktoggle-on")));
    toggle.setAllowsMixedState(true);
    toggle.setState(Cell::MixedState);
    toggle.setEnabled(false);
    EXPECT_TRUE(matchesGolden(renderWidget(toggle), QStringLiteral("brisktoggle-mixed-disabled")));
}

TEST_F(BrisktoggleTest, UsersColourSettingsDoNotChangeTheLook) {
    toggle.setState(Cell::OnState);
    const QImage before = renderWidget(toggle);
    toggle.cell().setBrisktoggleColors(1);
    toggle.cell().setOnOffSwitchCustomOnColor(Qt::red, Qt::blue);
    // The second colour is stored as the off colour, so the setters do take effect on the cell;
    // the next check shows that painting ignores them.
    EXPECT_EQ(toggle.cell().customOffColor(), QColor(Qt::blue));
    EXPECT_EQ(renderWidget(toggle), before);
}

} // namespace
