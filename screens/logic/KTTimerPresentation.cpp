/*
 * Maps a timer's state and interval kind to tool tips, skip button visibility and button images,
 * and turns raw seconds into a countdown and a ring fraction. The functions keep no state, so they
 * can be called in any order. wholeSecondsLeft yields the kind of unsigned count that
 * countdownText and progressFor take.
 */
#include "screens/logic/KTTimerPresentation.h"

#include "timer/ZKTimerProtocol.h"

#include <cmath>
#include <cstdio>

namespace KTTimerPresentation {

Controls controlsFor(bool isRest, std::int64_t completionState) {
    using namespace ZKTimerState;
    if (isRest) {
        constexpr const char* skip = "Skip Break";
        switch (completionState) {
        case Running:
            // While a break runs the round button itself offers the skip, so the separate skip
            // button is hidden.
            return {true, skip, "Skip Break"};
        case Paused:
        case Skipped:
            return {false, skip, nullptr};
        case Completed:
            return {false, skip, "Start Work"};
        default:
            return {false, skip, "Start Break"};
        }
    }
    constexpr const char* skip = "Skip Work Interval";
    switch (completionState) {
    case Running:
        return {false, skip, "Pause Work"};
    case Paused:
        return {false, skip, "Continue Work"};
    case Completed:
        return {true, skip, "Start Break"};
    case Skipped:
        return {true, skip, nullptr};
    default:
        return {true, skip, "Start Work"};
    }
}

const char* imageName(int style, int state) {
    const bool running = state == Running;
    if (style == Break) return running ? "cross" : "Play_green";
    return running ? "pause" : "Play";
}

std::uint64_t wholeSecondsLeft(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(seconds > 0)) return 0;
    // From 2^64 up the cast would be undefined, so the result saturates.
    if (seconds >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(seconds);
}

std::string countdownText(std::uint64_t seconds) {
    char text[32];
    // 75 seconds give "01:15".
    std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

double progressFor(std::uint64_t secondsLeft, std::uint64_t length) {
    if (length == 0) return 1.0;
    return static_cast<double>(secondsLeft) / static_cast<double>(length);
}

} // namespace KTTimerPresentation
