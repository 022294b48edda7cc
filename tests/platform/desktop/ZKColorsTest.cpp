/*
 * Checks the colour helpers on hex text, on a packed number, on components with an alpha and on
 * names that follow the appearance mode. The named-colour test switches the shared Appearance
 * instance to dark and then to light, so the tests that run after it find the light mode.
 */
#include "platform/desktop/ZKColors.h"

#include "platform/desktop/Appearance.h"

#include <gtest/gtest.h>

namespace {

TEST(ZKColors, HexTextForms) {
    struct Case {
        const char* text;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"FD8F86", QColor(0xFD, 0x8F, 0x86)},
        {"#fd8f86", QColor(0xFD, 0x8F, 0x86)},
        {"#FD8F86AA", QColor(0xFD, 0x8F, 0x86)}, // after the sixth character nothing counts
        {"F#D8F#86", QColor(0xFD, 0x8F, 0x86)},  // every "#" goes, wherever it is
        {"FZ8F86", QColor(0x0F, 0x8F, 0x86)},    // a pair stops at its first non-hex character
        {"ZZ8F86", QColor(0x00, 0x8F, 0x86)},
        {"FD8", QColor(0xFD, 0x08, 0x00)}, // short text: the missing digits read as 0
        {"", QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorWithHEXString(c.text), c.expected);
    }
    // The number packs one byte per channel: 0xFD is 253, 0x8F is 143 and 0x86 is 134.
    EXPECT_EQ(colorWithHEX(0xFD8F86), QColor(253, 143, 134));
}

TEST(ZKColors, RgbaLimitsAlpha) {
    EXPECT_DOUBLE_EQ(colorWithRGBA(0, 0, 0, 1.5).alphaF(), 1.0);
    EXPECT_DOUBLE_EQ(colorWithRGBA(0, 0, 0, -0.2).alphaF(), 0.0);
    // QColor keeps alpha as a 16-bit integer, so 0.15 comes back rounded and needs a tolerance.
    EXPECT_NEAR(colorWithRGBA(0, 0, 0, 0.15).alphaF(), 0.15, 1e-3);
}

TEST(ZKColors, NamedColourFollowsAppearanceAndFallsBack) {
    const QColor fallback(1, 2, 3);
    EXPECT_EQ(colorNamed("", fallback), fallback);
    EXPECT_EQ(colorNamed("no_such_color", fallback), fallback);
    EXPECT_EQ(colorNamed("app_red_color", fallback), colorWithHEX(0xFD8F86));

    const QColor light = colorNamed("main_back_color", fallback);
    Appearance::instance().setMode(Appearance::Mode::Dark);
    const QColor dark = colorNamed("main_back_color", fallback);
    Appearance::instance().setMode(Appearance::Mode::Light);
    EXPECT_EQ(light, QColor(Qt::white));
    // Lightness runs from 0 to 255, so below 128 means the darker half.
    EXPECT_LT(dark.lightness(), 128);
}

} // namespace
