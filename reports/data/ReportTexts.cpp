/*
 * Turns report amounts into display text and slice indexes into palette colours. amountText
 * handles both kinds of amount, passing seconds to hoursMinutes and, for a Russian user, interval
 * counts to russianIntervalWord; no state is kept between calls.
 */
#include "reports/data/ReportTexts.h"

#include "platform/foundation/Bundle.h"
#include "util/DateFormatHelpers.h"

#include <array>
#include <cstdio>

namespace ReportTexts {

std::string hoursMinutes(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[48];
    // Left-over seconds are dropped, not rounded: 3959 gives 1:05.
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60));
    return text;
}

std::string amountText(std::int64_t amount, bool intervals) {
    const Bundle& bundle = Bundle::main();
    if (!intervals) return hoursMinutes(amount) + " " + bundle.localizedString("hours");
    const std::string word = DateFormatHelpers::ruLang()
                                 ? russianIntervalWord(amount)
                                 : bundle.localizedString(amount > 1 ? "intervals" : "interval");
    return std::to_string(amount) + " " + word;
}

std::string russianIntervalWord(std::int64_t n) {
    // The remainder is taken before the sign is turned, so even the smallest 64-bit value can't
    // overflow. 112 leaves 12 and gives "интервалов"; 122 leaves 22, whose last digit 2 gives
    // "интервала".
    const std::int64_t whole = n < 0 ? -(n % 100) : n % 100;
    const std::int64_t last = whole % 10;
    if (whole >= 11 && whole <= 14) return "интервалов";
    if (last == 1) return "интервал";
    if (last >= 2 && last <= 4) return "интервала";
    return "интервалов";
}

PaletteColor pieChartColorAtIndex(std::int64_t index) {
    static constexpr std::array<std::uint32_t, 16> defaults = {
        0x5AD1B6, 0xFF9D9D, 0x9FDAFC, 0xFFF1B2, 0xD4B3F8, 0xFFD076, 0xFF94EA, 0x764000,
        0x007465, 0x0068C0, 0xBF1200, 0xFFE1C1, 0x00254E, 0xC375FF, 0xDDDDDD, 0x959595};
    if (index < 0 || index >= std::int64_t(defaults.size())) return {};
    // Names count from 1: index 0 is pie_chart_color_1.
    return {"pie_chart_color_" + std::to_string(index + 1), defaults[std::size_t(index)]};
}

} // namespace ReportTexts
