/*
 * Checks conversions between packed hex, hex text, integer components and the 0 to 1 doubles a
 * colour holds, then the numbered palettes. Malformed hex text is not refused: unreadable parts
 * count as 0 and alpha stays 1. Palette lookups with an index outside their range give a
 * transparent colour or a grey, and the nearest-colour search turns a border font colour back into
 * its index.
 */
#include "platform/foundation/ZKColor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(ZKColor, FromNumbersAndHexText) {
    const ZKColor salmon{253 / 255.0, 143 / 255.0, 134 / 255.0, 1};
    EXPECT_EQ(ZKColor::colorWithHEX(0xFD8F86), salmon);
    EXPECT_EQ(ZKColor::colorWithHEXString("#fd8f86"), salmon);
    EXPECT_EQ(ZKColor::colorWithHEXString("FD8F86"), salmon);
    EXPECT_EQ(ZKColor::colorWithHEXString("FD8F86").hex(), 0xFD8F86u);
    EXPECT_EQ(ZKColor::colorWithIntRed(253, 143, 134), salmon);
    EXPECT_EQ(ZKColor::colorWithHEX(0x62C6A6, 0.5).alpha, 0.5);
}

TEST(ZKColor, AlphaIsLimited) {
    EXPECT_EQ(ZKColor::colorWithIntRed(0, 0, 0, 1.5).alpha, 1.0);
    EXPECT_EQ(ZKColor::colorWithIntRed(0, 0, 0, -0.2).alpha, 0.0);
}

TEST(ZKColor, HexTruncatesWhileHexStringRounds) {
    const ZKColor almostRed{0.999, 0.5, 0.0, 1};
    // 0.999 * 255 is 254.745: hex() drops the fraction and gives 254, while hexString() rounds to
    // 255, written FF. Likewise 0.5 * 255 is 127.5 and rounds to 128, written 80.
    EXPECT_EQ(almostRed.hex() >> 16, 254u);
    EXPECT_EQ(almostRed.hexString(), "#FF8000");
    EXPECT_EQ(ZKColor::colorWithHEX(0x0A0B0C).hexString(), "#0A0B0C");
}

TEST(ZKColor, GreysAndThePalette) {
    EXPECT_EQ(ZKColor({0.4, 0.4, 0.4, 1}).zkIsGrayscale(), 0.4);
    EXPECT_EQ(ZKColor({0.4, 0.4, 0.5, 1}).zkIsGrayscale(), std::nullopt);
    EXPECT_EQ(ZKColor::zkColorForIntegerColor(1).hex(), 0xFF7677u);
    EXPECT_EQ(ZKColor::zkBorderColorForIntegerColor(7).hex(), 0xA8A8A8u);
    for (int outside : {0, 8, -1})
        EXPECT_EQ(ZKColor::zkColorForIntegerColor(outside).alpha, 0.0);
}

TEST(ZKColor, ComponentsOfOtherLengthsAreWrittenTwice) {
    struct Case {
        const char* text;
        std::size_t start, length;
        double expected;
    };
    // A single digit is doubled, so 8 reads as 88. Doubling follows the requested length, not the
    // characters found: A with length 2 reads as 10 / 255. Parsing stops at the first non-hex
    // character, so 1G gives 1 / 255 and G1 gives 0, as does a start past the end. ABC exceeds 255
    // and is capped at 1.0.
    const std::vector<Case> cases = {
        {"FD8F86", 0, 2, 253 / 255.0}, {"F", 0, 1, 1.0},       {"8", 0, 1, 0x88 / 255.0},
        {"ABC", 0, 3, 1.0},            {"", 0, 0, 0.0},        {"FD", 5, 2, 0.0},
        {"G1", 0, 2, 0.0},             {"1G", 0, 2, 1 / 255.0}, {"A", 0, 2, 10 / 255.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ZKColor::colorComponentFrom(c.text, c.start, c.length), c.expected);
    }
}

TEST(ZKColor, TextColoursOfThePaletteAndTheNearestOne) {
    EXPECT_EQ(ZKColor::zkIntegerColorsCount(), 8);
    for (int index = 1; index <= 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ZKColor::zkFontColorColorForIntegerColor(index).alpha, 1.0);
        EXPECT_EQ(ZKColor::zkBorderFontColorForIntegerColor(index).alpha, 1.0);
        EXPECT_EQ(ZKColor::zkBorderFontColorForIntegerColor(index).zkIntegerFontColorForColor(), index);
    }
    for (int outside : {0, 7, -1}) {
        // The two palettes differ outside 1 to 6: font colours fall back to a grey, border font
        // colours to full transparency.
        EXPECT_EQ(ZKColor::zkFontColorColorForIntegerColor(outside).zkIsGrayscale().has_value(), true);
        EXPECT_EQ(ZKColor::zkBorderFontColorForIntegerColor(outside).alpha, 0.0);
    }
    struct Case {
        ZKColor color;
        int expected;
    };
    const std::vector<Case> cases = {
        {{0.6, 0.6, 0.6, 1}, 1},                  // a light grey
        {{0.5, 0.5, 0.5, 1}, 0},                  // half is not above half
        {ZKColor::colorWithHEX(0xFF0000), 1},     // red
        {ZKColor::colorWithHEX(0x00FF00), 4},     // green
        {ZKColor::colorWithHEX(0x3080D0), 5},     // sky blue
        {ZKColor::colorWithHEX(0x0000FF), 6},     // pure blue: its weak blue weight brings it nearer purple
        {ZKColor::colorWithHEX(0xFFFF00), 3},     // yellow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color.hexString());
        EXPECT_EQ(c.color.zkIntegerFontColorForColor(), c.expected);
    }
}

TEST(ZKColor, HostileHexTextReadsAsBoundedComponents) {
    struct Case {
        // Held as std::string because one case contains a NUL byte, which would end a C string
        // early.
        std::string text;
        std::uint32_t expected;
    };
    // The # signs are dropped, then three pairs are read from the front and the rest is ignored. A
    // short text leaves the later pairs short: FFF splits into FF, F and nothing, giving FF, 0F
    // and 00.
    const std::vector<Case> cases = {
        {"", 0x000000},          {"#", 0x000000},         {"####", 0x000000},       {"FFF", 0xFF0F00},
        {"12345", 0x123405},     {"GGGGGG", 0x000000},    {"#F#F#F#F#F#F", 0xFFFFFF}, {"ffffff00", 0xFFFFFF},
        {"\xff\xfe\x80zz", 0x000000}, {std::string("0\0" "0A0B", 6), 0x000A0B}, {std::string(100000, 'F'), 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12));
        const ZKColor color = ZKColor::colorWithHEXString(c.text);
        EXPECT_EQ(color.hex(), c.expected);
        EXPECT_EQ(color.alpha, 1.0);
    }
    // npos is the largest size_t, so adding it to a start of 3 would wrap around; the component
    // must still lie between 0 and 1.
    for (std::size_t length : {std::size_t(0), std::size_t(1), std::size_t(7), std::string::npos})
        for (std::size_t start : {std::size_t(0), std::size_t(3), std::string::npos}) {
            const double component = ZKColor::colorComponentFrom("FFFFFF", start, length);
            EXPECT_GE(component, 0.0);
            EXPECT_LE(component, 1.0);
        }
}

} // namespace
