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
    // sixth are ignored. Each pair is read by colorComponentFrom, so a pair that is missing or
    // starts with a non-hex character reads as 0.
    static ZKColor colorWithHEXString(std::string_view text);
    // One component 0..1 from the `length` characters of `text` at `start` (those that exist), read
    // as hex up to the first non-hex character and divided by 255; a pair cut short by the text's
    // end reads what there is. Other lengths than two are written twice first, so one digit "F"
    // reads as "FF"; a value above 255 (three or more digits) is limited to 1.
    static double colorComponentFrom(std::string_view text, std::size_t start, std::size_t length);
    // Components 0-255 (limited to that range) and alpha limited to 0..1.
    static ZKColor colorWithIntRed(int red, int green, int blue, double alpha = 1);
    // Fill and border colours of the seven-colour palette (1..7); clear for any other index.
    static ZKColor zkColorForIntegerColor(int index);
    static ZKColor zkBorderColorForIntegerColor(int index);
    // How many palette indices there are, counting the unused 0.
    static constexpr int zkIntegerColorsCount() { return 8; }
    // Text and text-border colours of the palette's indices 1..6; any other index gives grey
    // text and a clear text border.
    static ZKColor zkFontColorColorForIntegerColor(int index);
    static ZKColor zkBorderFontColorForIntegerColor(int index);
    // 0xRRGGBB, each component times 255 truncated toward zero.
    std::uint32_t hex() const;
    // "#RRGGBB", each component times 255 rounded to the nearest integer.
    std::string hexString() const;
    // The grey value when red, green and blue are equal.
    std::optional<double> zkIsGrayscale() const;
    // The palette index 1..6 whose text-border colour is nearest (weighted by the eye's sense of
    // red, green and blue; the first on a tie). A grey gives 1 above half brightness, else 0.
    int zkIntegerFontColorForColor() const;

    bool operator==(const ZKColor&) const = default;
};

// Two hex digits of `text` at `start` as 0..255, stopping at the first non-hex character.
int hexPairValue(std::string_view text, std::size_t start);
