/*
 * Checks when ZKSyncControl starts, repeats and ends its turns. The fixture moves the animation to
 * a chosen time and counts the starts through a spy on its state changes. A turn lasts 1000 ms,
 * and whether another follows depends on the syncing flag at the moment it ends.
 */
#include "controls/ZKSyncControl.h"

#include <QSignalSpy>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// Turns run on the animation's own time, which the tests move; no event loop runs them.
class ZKSyncControlTest : public ::testing::Test {
  protected:
    ZKSyncControlTest() { control.resize(20, 20); }
    // How many turns started since the spy was made.
    int turnsStarted() const {
        int count = 0;
        // The signal carries the new state first, so counting Running leaves out the changes that
        // end a turn.
        for (const QList<QVariant>& change : starts)
            count += change.at(0).value<QAbstractAnimation::State>() == QAbstractAnimation::Running ? 1 : 0;
        return count;
    }
    void moveTo(int milliseconds) { control.animation()->setCurrentTime(milliseconds); }

    // Must stay above the spy: members are built in this order, and the spy asks control for its
    // animation.
    ZKSyncControl control;
    QSignalSpy starts{control.animation(), &QAbstractAnimation::stateChanged};
};

TEST_F(ZKSyncControlTest, SyncingTwiceStartsOneTurnAndTurningGoesOnTurnAfterTurn) {
    control.setSynking(true);
    control.setSynking(true);
    EXPECT_EQ(turnsStarted(), 1);
    moveTo(250);
    // 250 of 1000 ms is a quarter of a turn, about 1.57.
    EXPECT_NEAR(control.syncControlCellView()->rotation(), 6.28 / 4, 0.01);
    moveTo(1000);
    EXPECT_EQ(turnsStarted(), 2);
    EXPECT_TRUE(control.isAnimating());
}

TEST_F(ZKSyncControlTest, EndingTheSyncLetsTheRunningTurnFinish) {
    control.setSynking(true);
    moveTo(500);
    control.setSynking(false);
    EXPECT_TRUE(control.isAnimating()) << "the turn is not cut off";
    moveTo(1000);
    EXPECT_FALSE(control.isAnimating());
    EXPECT_EQ(turnsStarted(), 1);
    EXPECT_EQ(control.syncControlCellView()->rotation(), 0) << "upright again";
}

TEST_F(ZKSyncControlTest, OffAndOnWithinATurnKeepsOneTurnAndGoesOn) {
    control.setSynking(true);
    moveTo(300);
    control.setSynking(false);
    control.setSynking(true);
    EXPECT_EQ(turnsStarted(), 1);
    moveTo(1000);
    EXPECT_EQ(turnsStarted(), 2);
}

TEST_F(ZKSyncControlTest, StoppingAtTheMomentStartsAFreshTurnOnlyWhileSyncing) {
    control.setSynking(true);
    moveTo(700);
    // Cuts the turn at 700 ms and, as syncing is still on, begins the second at 0.
    control.stopSyncingAtTheMoment();
    EXPECT_TRUE(control.synking());
    EXPECT_EQ(turnsStarted(), 2);
    EXPECT_EQ(control.animation()->currentTime(), 0);
    control.setSynking(false);
    control.stopSyncingAtTheMoment();
    EXPECT_FALSE(control.isAnimating());
}

TEST(ZKSyncControlCellViewTest, ImageIsCentredAndALargerOneCutTowardZero) {
    EXPECT_EQ(ZKSyncControlCellView::imageOrigin({20, 20}, {16, 16}), QPoint(2, 2));
    EXPECT_EQ(ZKSyncControlCellView::imageOrigin({20, 21}, {16, 16}), QPoint(2, 2));
    // (20 - 25) / 2 is -2.5 and (20 - 27) / 2 is -3.5; dropping the fraction gives -2 and -3,
    // where rounding down would give -3 and -4.
    EXPECT_EQ(ZKSyncControlCellView::imageOrigin({20, 20}, {25, 27}), QPoint(-2, -3));
}

} // namespace
