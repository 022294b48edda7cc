#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A colour in device RGB, each component 0..1. The UI turns it into its toolkit's colour.
struct ZKColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // 0xRRGGBB.
    static ZKColor colorWithHEX(std::uint32_t rgb, double alpha = 1);
    // Six hex digits RRGGBB in either case; every "#" is dropped first and characters after the
    // sixth are ignored. Each pair is read up to its first non-hex character, so a pair that is
    // missing or starts with one reads as 0.
    static ZKColor colorWithHEXString(std::string_view text);
    // Components 0-255 (limited to that range) and alpha limited to 0..1.
    static ZKColor colorWithIntRed(int red, int green, int blue, double alpha = 1);
    // Fill and border colours of the seven-colour palette (1..7); clear for any other index.
    static ZKColor zkColorForIntegerColor(int index);
    static ZKColor zkBorderColorForIntegerColor(int index);

    // 0xRRGGBB, each component times 255 truncated toward zero.
    std::uint32_t hex() const;
    // "#RRGGBB", each component times 255 rounded to the nearest integer.
    std::string hexString() const;
    // The grey value when red, green and blue are equal.
    std::optional<double> zkIsGrayscale() const;

    bool operator==(const ZKColor&) const = default;
};

// Two hex digits of `text` at `start` as 0..255, stopping at the first non-hex character.
int hexPairValue(std::string_view text, std::size_t start);
