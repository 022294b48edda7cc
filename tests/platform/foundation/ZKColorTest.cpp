#include "platform/foundation/ZKColor.h"

#include <gtest/gtest.h>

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

} // namespace
