#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How the settings screen and the work-type editor read typed numbers. Every reader saturates:
// a long run of digits reads as the cap, never as a wrapped number.

// The largest value any combo box takes.
inline constexpr std::uint64_t kSettingsComboBoxMaxValue = 300;

// The decimal digits of the text read as one number (every other character dropped; none reads
// as 0), capped at 300.
std::uint64_t settingsDigitsValue(std::string_view text);

// A value typed into a settings combo box: none when it is below the row's minimum (the row then
// shows its previous value again).
std::optional<std::uint64_t> settingsComboBoxEnteredValue(std::string_view text, std::int64_t minValue);

// A value typed into a work-type editor box: raised to the minimum, capped at 300.
std::uint64_t workTypeComboBoxValue(std::string_view text, std::uint64_t minValue);

// The chronometer frequency as its cell shows it: a count of seconds or of minutes.
struct KTTickInterval {
    enum Unit { Seconds = 0, Minutes = 1 };
    Unit unit = Seconds;
    std::int64_t count = 1;
};
// Above 60 seconds: minutes, rounded as "%.0f" rounds; otherwise the seconds.
KTTickInterval tickIntervalForSeconds(double seconds);
// A count typed into the interval field: its leading integer (as a text field reads one; none is
// 0), brought into 1 to 60.
std::int64_t tickCountFromText(std::string_view text);
std::int64_t clampTickCount(std::int64_t count);
// Always between 1 second and 60 minutes.
double tickIntervalSeconds(std::int64_t count, KTTickInterval::Unit unit);
