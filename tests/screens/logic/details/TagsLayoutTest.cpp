/*
 * Checks where tag tokens land for a given control width and how tall the control becomes,
 * comparing placements as text.
 */
#include "screens/logic/details/HVTagsLayout.h"

#include <gtest/gtest.h>

namespace {

// Fractions are cut off, so only whole units are compared.
std::string placed(const HVTagsLayout& layout) {
    std::string text;
    for (const auto& token : layout.tokens)
        text += "(" + std::to_string(int(token.x)) + "," + std::to_string(int(token.y)) + "," +
                std::to_string(int(token.width)) + ")";
    return text;
}

TEST(HVTagsLayout, TokensWrapInRowsAndTheControlGrowsWithThem) {
    // Two tokens end at 164; a third would end at 248, beyond 200, so it starts a row 26 lower.
    const auto three = HVTagsLayout::layout(200, {80, 80, 80});
    EXPECT_EQ(placed(three), "(0,30,80)(84,30,80)(0,56,80)");
    EXPECT_EQ(three.controlHeight, 82);
    EXPECT_EQ(HVTagsLayout::layout(200, {}).controlHeight, 30);
    EXPECT_EQ(HVTagsLayout::layout(200, {80}).controlHeight, 56);
}

TEST(HVTagsLayout, ATokenWiderThanTheControlIsCutAndSitsAlone) {
    const auto layout = HVTagsLayout::layout(200, {50, 500, 50});
    EXPECT_EQ(placed(layout), "(0,30,50)(0,56,200)(0,82,50)");
    EXPECT_EQ(layout.controlHeight, 108);
}

} // namespace
