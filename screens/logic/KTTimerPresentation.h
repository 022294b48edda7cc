#pragma once

#include <cstdint>
#include <string>

// What the timer screen and its round button show for a timer, Qt-free: the tables of the skip
// button, the tool tips and the button's image, the countdown text and the ring's fraction.
namespace KTTimerPresentation {

// The round button's view of the timer (its data source's answers).
enum ButtonState { NoTimer = 0, Running = 1, OtherState = 2 };
enum ButtonStyle { Work = 0, Break = 1 };

struct Controls {
    bool skipHidden = true;
    const char* skipToolTip = "";
    // The round button's title before " (Space)"; null leaves its tool tip as it was.
    const char* roundToolTip = nullptr;
};
// By interval kind and timer completion state (0 idle .. 4 skipped); other states as idle.
Controls controlsFor(bool isRest, std::int64_t completionState);

// The button's image: "Play", "pause", "Play_green" or "cross".
const char* imageName(int style, int state);

// A timer's seconds left as the button counts them: whole seconds, the fraction dropped. A late
// tick (after sleep) leaves a running timer past its end: that, like any value not above 0 or not
// finite, is no time left, never a wrapped-round count.
std::uint64_t wholeSecondsLeft(double seconds);
// "mm:ss"; the minutes may pass two digits ("100:00").
std::string countdownText(std::uint64_t seconds);
// The fraction of the interval still left; a length of 0 is a full ring.
double progressFor(std::uint64_t secondsLeft, std::uint64_t length);

} // namespace KTTimerPresentation
