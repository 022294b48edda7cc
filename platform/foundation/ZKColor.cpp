#include "platform/foundation/ZKColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::uint32_t kPaletteFill[] = {0xFF7677, 0xF2B32C, 0xFEE13F, 0xB4E123,
                                          0x6FBFFC, 0xB674D2, 0xC2C2C2};
constexpr std::uint32_t kPaletteBorder[] = {0xE15556, 0xDD9700, 0xEEBB3F, 0x9CCC00,
                                            0x429DE3, 0x9D50BE, 0xA8A8A8};

ZKColor paletteColor(const std::uint32_t (&palette)[7], int index) {
    if (index < 1 || index > 7) return {0, 0, 0, 0};
    return ZKColor::colorWithHEX(palette[index - 1]);
}

// A component 0..1 as 0..255, limited to that range.
double scaled(double component) {
    return std::clamp(component, 0.0, 1.0) * 255;
}

} // namespace

int hexPairValue(std::string_view text, std::size_t start) {
    int value = 0;
    for (std::size_t i = start; i < start + 2 && i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

ZKColor ZKColor::colorWithHEX(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

ZKColor ZKColor::colorWithHEXString(std::string_view text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c != '#'; });
    return {hexPairValue(digits, 0) / 255.0, hexPairValue(digits, 2) / 255.0, hexPairValue(digits, 4) / 255.0,
            1};
}

ZKColor ZKColor::colorWithIntRed(int red, int green, int blue, double alpha) {
    return {std::clamp(red, 0, 255) / 255.0, std::clamp(green, 0, 255) / 255.0,
            std::clamp(blue, 0, 255) / 255.0, std::clamp(alpha, 0.0, 1.0)};
}

ZKColor ZKColor::zkColorForIntegerColor(int index) {
    return paletteColor(kPaletteFill, index);
}

ZKColor ZKColor::zkBorderColorForIntegerColor(int index) {
    return paletteColor(kPaletteBorder, index);
}

std::uint32_t ZKColor::hex() const {
    const auto channel = [](double component) { return std::uint32_t(std::trunc(scaled(component))); };
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

std::string ZKColor::hexString() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02lX%02lX%02lX", std::lround(scaled(red)), std::lround(scaled(green)),
                  std::lround(scaled(blue)));
    return text;
}

std::optional<double> ZKColor::zkIsGrayscale() const {
    if (red != green || green != blue) return std::nullopt;
    return red;
}
