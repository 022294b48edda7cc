/*
 * Checks the stateless functions that turn timer state into what the timer screen shows: button
 * tooltips and visibility, image names, countdown text and ring progress. Each test passes plain
 * values in and compares the result, with no timer running and no state shared between tests.
 * Out-of-range times get their own cases, since they reach the text and the ring as ordinary
 * numbers.
 */
#include "screens/logic/KTTimerPresentation.h"
#include "timer/ZKTimerProtocol.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace KTTimerPresentation;

TEST(TimerPresentationTest, SkipButtonAndToolTipsFollowTheIntervalAndState) {
    struct Case {
        bool isRest;
        std::int64_t state;
        bool skipHidden;
        std::string skipTip;
        const char* roundTip; // null: unchanged
    };
    // Skip is hidden in a running break, where the round button already reads "Skip Break". A work
    // interval is the reverse: skip shows while it is running or paused and is hidden otherwise.
    const Case cases[] = {
        {true, ZKTimerState::Idle, false, "Skip Break", "Start Break"},
        {true, ZKTimerState::Running, true, "Skip Break", "Skip Break"},
        {true, ZKTimerState::Paused, false, "Skip Break", nullptr},
        {true, ZKTimerState::Skipped, false, "Skip Break", nullptr},
        {true, ZKTimerState::Completed, false, "Skip Break", "Start Work"},
        {false, ZKTimerState::Idle, true, "Skip Work Interval", "Start Work"},
        {false, ZKTimerState::Running, false, "Skip Work Interval", "Pause Work"},
        {false, ZKTimerState::Paused, false, "Skip Work Interval", "Continue Work"},
        {false, ZKTimerState::Completed, true, "Skip Work Interval", "Start Break"},
        {false, ZKTimerState::Skipped, true, "Skip Work Interval", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rest " << c.isRest << " state " << c.state);
        const Controls controls = controlsFor(c.isRest, c.state);
        EXPECT_EQ(controls.skipHidden, c.skipHidden);
        EXPECT_EQ(controls.skipToolTip, c.skipTip);
        if (c.roundTip)
            EXPECT_STREQ(controls.roundToolTip, c.roundTip);
        else
            EXPECT_EQ(controls.roundToolTip, nullptr);
    }
}

TEST(TimerPresentationTest, ImageByStyleAndState) {
    EXPECT_STREQ(imageName(Work, NoTimer), "Play");
    EXPECT_STREQ(imageName(Work, Running), "pause");
    EXPECT_STREQ(imageName(Work, OtherState), "Play");
    EXPECT_STREQ(imageName(Break, NoTimer), "Play_green");
    EXPECT_STREQ(imageName(Break, Running), "cross");
    EXPECT_STREQ(imageName(Break, OtherState), "Play_green");
}

TEST(TimerPresentationTest, CountdownReadsWholeMinutesAndSeconds) {
    EXPECT_EQ(countdownText(1500), "25:00");
    // Minutes don't roll over into hours, so 6000 seconds reads as 100 minutes.
    EXPECT_EQ(countdownText(6000), "100:00");
    EXPECT_EQ(countdownText(59), "00:59");
    EXPECT_EQ(countdownText(0), "00:00");
}

// A late tick after sleep left the timer running past its end: the negative time left became an
// unsigned count near 2^64 and the button read hundreds of millions of minutes.
TEST(TimerPresentationTest, TimePastTheEndOrNotANumberIsNoTimeLeft) {
    EXPECT_EQ(wholeSecondsLeft(-5), 0u);
    EXPECT_EQ(wholeSecondsLeft(-0.4), 0u);
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    EXPECT_EQ(wholeSecondsLeft(std::nan("")), 0u);
    EXPECT_EQ(wholeSecondsLeft(1499.9), 1499u);
    // Converting a double too large for the integer type is undefined in C++, so the result has to
    // be clamped before the cast.
    EXPECT_EQ(wholeSecondsLeft(1e30), UINT64_MAX);
}

TEST(TimerPresentationTest, RingShowsTheFractionLeftAndALengthOfZeroIsFull) {
    EXPECT_DOUBLE_EQ(progressFor(750, 1500), 0.5);
    EXPECT_DOUBLE_EQ(progressFor(0, 1500), 0.0);
    // A zero length can't be divided by: 0/0 would give NaN and 30/0 infinity, so both count as a
    // full ring.
    EXPECT_DOUBLE_EQ(progressFor(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(progressFor(30, 0), 1.0);
}

} // namespace
