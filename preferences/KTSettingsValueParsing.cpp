/*
 * Turns typed text and stored seconds into bounded numbers. Combo box readers share
 * settingsDigitsValue and differ in how they treat a value below the minimum; the tick functions
 * convert between seconds and a count with a unit, clamped on the way back.
 */
#include "preferences/KTSettingsValueParsing.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Adds one digit, sticking at `cap` once the value passes it.
std::uint64_t appendDigit(std::uint64_t value, char digit, std::uint64_t cap) {
    // Stopping just past the cap keeps the multiplication from overflowing, however long the text
    // is.
    if (value > cap) return value;
    return value * 10 + std::uint64_t(digit - '0');
}

} // namespace

std::uint64_t settingsDigitsValue(std::string_view text) {
    std::uint64_t value = 0;
    // Skipped characters don't end the number: "12.5" reads as 125.
    for (char c : text)
        if (c >= '0' && c <= '9') value = appendDigit(value, c, kSettingsComboBoxMaxValue);
    return std::min(value, kSettingsComboBoxMaxValue);
}

std::optional<std::uint64_t> settingsComboBoxEnteredValue(std::string_view text, std::int64_t minValue) {
    const std::uint64_t value = settingsDigitsValue(text);
    if (minValue > 0 && value < std::uint64_t(minValue)) return std::nullopt;
    return value;
}

std::uint64_t workTypeComboBoxValue(std::string_view text, std::uint64_t minValue) {
    return std::max(settingsDigitsValue(text), minValue);
}

KTTickInterval tickIntervalForSeconds(double seconds) {
    // Exactly 60 stays in seconds; 90 gives 1.5, shown as 2 minutes.
    if (seconds > 60) return {KTTickInterval::Minutes, std::int64_t(std::nearbyint(seconds / 60))};
    return {KTTickInterval::Seconds, std::int64_t(std::nearbyint(std::max(seconds, 0.0)))};
}

std::int64_t tickCountFromText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = appendDigit(value, text[i], 60);
    // "-5" becomes 0, then 1; "600" is cut to 61, then 60.
    return clampTickCount(negative ? 0 : std::int64_t(std::min<std::uint64_t>(value, 61)));
}

std::int64_t clampTickCount(std::int64_t count) {
    return std::clamp<std::int64_t>(count, 1, 60);
}

double tickIntervalSeconds(std::int64_t count, KTTickInterval::Unit unit) {
    return double(clampTickCount(count)) * (unit == KTTickInterval::Minutes ? 60 : 1);
}
