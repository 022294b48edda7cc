#pragma once

#include <cstdint>
#include <string>

// The report's amount texts and the pie palette, shared by the charts, the legend and the bar
// detail list.
namespace ReportTexts {

// "1:05": whole hours and minutes of the seconds (hours not capped at 24); negative as 0.
std::string hoursMinutes(std::int64_t seconds);
// "3 intervals" (the unit word by the user's language) or "1:05 hours".
std::string amountText(std::int64_t amount, bool intervals);
// The Russian word for n work intervals; 11 to 14 in each hundred take the plural of many.
std::string russianIntervalWord(std::int64_t n);

// A slice colour: the named colour and its default 0xRRGGBB; past the palette, white with no name.
struct PaletteColor {
    std::string name;
    std::uint32_t rgb = 0xFFFFFF;
};
PaletteColor pieChartColorAtIndex(std::int64_t index);

} // namespace ReportTexts
