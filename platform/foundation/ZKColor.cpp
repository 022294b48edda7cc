/*
 * Converts colours between fractional channels, packed RGB numbers, hex text and small numbered
 * palettes. Reading hex text never fails: it stops at a bad digit and keeps what came before.
 * Palette lookups count from 1 and share paletteColor(), whose nullopt lets each caller choose its
 * fallback, while zkIntegerFontColorForColor() goes the other way, from a colour to the nearest
 * palette number.
 */
#include "platform/foundation/ZKColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One index addresses all four tables, so their orders must agree. The font tables end at 6: index
// 7 has a fill and a border but gets the fallback font colours.
constexpr std::uint32_t kPaletteFill[] = {0xFF7677, 0xF2B32C, 0xFEE13F, 0xB4E123,
                                          0x6FBFFC, 0xB674D2, 0xC2C2C2};
constexpr std::uint32_t kPaletteBorder[] = {0xE15556, 0xDD9700, 0xEEBB3F, 0x9CCC00,
                                            0x429DE3, 0x9D50BE, 0xA8A8A8};
constexpr std::uint32_t kPaletteFont[] = {0x8C2526, 0x7A5300, 0x7A6500, 0x4F6600, 0x1D5585, 0x5B2A70};
constexpr std::uint32_t kPaletteFontBorder[] = {0xC43C3D, 0xC28400, 0xD4A52E, 0x86B000, 0x2F86CC, 0x8640A6};
constexpr std::uint32_t kFontGrey = 0x808080;

template <std::size_t N>
std::optional<ZKColor> paletteColor(const std::uint32_t (&palette)[N], int index) {
    if (index < 1 || index > int(N)) return std::nullopt;
    return ZKColor::colorWithHEX(palette[index - 1]);
}

constexpr ZKColor kClear{0, 0, 0, 0};

// A component 0..1 as 0..255, limited to that range.
double scaled(double component) {
    return std::clamp(component, 0.0, 1.0) * 255;
}

} // namespace

int hexPairValue(std::string_view text, std::size_t start) {
    // The component is a number over 255, so scaling back and rounding restores it: "80" gives
    // 128.
    return int(std::lround(ZKColor::colorComponentFrom(text, start, 2) * 255));
}

double ZKColor::colorComponentFrom(std::string_view text, std::size_t start, std::size_t length) {
    const std::string_view part = start < text.size() ? text.substr(start, length) : std::string_view();
    // Any length other than 2 repeats the digits, so a single "F" reads as "FF".
    const std::string digits = length == 2 ? std::string(part) : std::string(part) + std::string(part);
    long value = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) break;
        // The cap keeps a long run of digits from overflowing, yet stays above 255 so that the
        // final limit still gives 1.0.
        value = std::min(value * 16 + digit, 255L * 16);
    }
    return std::min(value, 255L) / 255.0;
}

ZKColor ZKColor::colorWithHEX(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

ZKColor ZKColor::colorWithHEXString(std::string_view text) {
    std::string digits;
    // Every '#' is dropped, wherever it stands. Missing digits read as 0, so "#FF" is pure red.
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c != '#'; });
    return {colorComponentFrom(digits, 0, 2), colorComponentFrom(digits, 2, 2), colorComponentFrom(digits, 4, 2),
            1};
}

ZKColor ZKColor::colorWithIntRed(int red, int green, int blue, double alpha) {
    return {std::clamp(red, 0, 255) / 255.0, std::clamp(green, 0, 255) / 255.0,
            std::clamp(blue, 0, 255) / 255.0, std::clamp(alpha, 0.0, 1.0)};
}

ZKColor ZKColor::zkColorForIntegerColor(int index) {
    return paletteColor(kPaletteFill, index).value_or(kClear);
}

ZKColor ZKColor::zkBorderColorForIntegerColor(int index) {
    return paletteColor(kPaletteBorder, index).value_or(kClear);
}

ZKColor ZKColor::zkFontColorColorForIntegerColor(int index) {
    return paletteColor(kPaletteFont, index).value_or(colorWithHEX(kFontGrey));
}

ZKColor ZKColor::zkBorderFontColorForIntegerColor(int index) {
    return paletteColor(kPaletteFontBorder, index).value_or(kClear);
}

std::uint32_t ZKColor::hex() const {
    // Truncates where hexString() rounds: 0.5 scales to 127.5, which is 7F here and 80 there.
    const auto channel = [](double component) { return std::uint32_t(std::trunc(scaled(component))); };
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

std::string ZKColor::hexString() const {
    // Room for '#', six digits and the terminator; scaled() keeps each channel to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02lX%02lX%02lX", std::lround(scaled(red)), std::lround(scaled(green)),
                  std::lround(scaled(blue)));
    return text;
}

std::optional<double> ZKColor::zkIsGrayscale() const {
    if (red != green || green != blue) return std::nullopt;
    return red;
}

int ZKColor::zkIntegerFontColorForColor() const {
    // Greys are settled by brightness alone and never reach the search below.
    if (const auto grey = zkIsGrayscale()) return *grey > 0.5 ? 1 : 0;
    const auto channels = [](std::uint32_t rgb) {
        return std::array<int, 3>{int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    };
    const auto own = channels(hex());
    int nearest = 0;
    double nearestDistance = 1000;
    for (int index = 1; index <= 6; ++index) {
        const auto other = channels(zkBorderFontColorForIntegerColor(index).hex());
        const double dr = own[0] - other[0], dg = own[1] - other[1], db = own[2] - other[2];
        // Green differences weigh most. The weights add up to 1, so a distance is at most 255,
        // below the starting 1000, and one of the six is always chosen.
        const double distance = std::sqrt(0.299 * dr * dr + 0.587 * dg * dg + 0.114 * db * db);
        // The strict comparison keeps the lower number on a tie.
        if (distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}
