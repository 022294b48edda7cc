#include "controls/HVPopUpButton.h"
#include "controls/HVScroller.h"
#include "controls/KTComboBox.h"
#include "controls/KTDatePicker.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/PixelCount.h"
#include "tests/controls/input/InputTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Qt's own widgets kept the light palette in the dark look: the plain date picker drew black text
// over the dark back, and text fields, the combo box and lists stayed white.
class DarkAppearanceTest : public ::testing::Test {
  protected:
    ~DarkAppearanceTest() override { Appearance::instance().setMode(Appearance::Mode::Light); }

    static void setMode(Appearance::Mode mode) { Appearance::instance().setMode(mode); }
    static QColor back() { return colorNamed("main_back_color", Qt::white); }

    // A panel in the look's back colour holding `child` at (10, 10).
    static QImage onPanel(QWidget* child, QSize size) {
        QWidget panel;
        panel.resize(size.width() + 20, size.height() + 20);
        panel.setAutoFillBackground(true);
        setPaletteColor(&panel, QPalette::Window, back());
        child->setParent(&panel);
        child->setGeometry(10, 10, size.width(), size.height());
        return panel.grab().toImage().copy(10, 10, size.width(), size.height());
    }
};

TEST_F(DarkAppearanceTest, ApplicationPaletteFollowsTheLook) {
    const QPalette light = QApplication::palette();
    setMode(Appearance::Mode::Dark);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_LT(QApplication::palette().color(QPalette::Base).lightness(), 80);
    EXPECT_GT(QApplication::palette().color(QPalette::Text).lightness(), 180);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), back());
    setMode(Appearance::Mode::Light);
    EXPECT_EQ(QApplication::palette(), light) << "the desktop's palette comes back";
}

TEST_F(DarkAppearanceTest, PlainDatePickerIsReadableOnTheDarkBack) {
    setMode(Appearance::Mode::Dark);
    const QImage image = onPanel(new KTDatePicker, {200, 24});
    EXPECT_EQ(pixelsNear(image, Qt::black, 40), 0) << "no black text";
    EXPECT_GT(pixelsNear(image, colorNamed("main_label_color", Qt::white), 40), 10) << "light text";
}

// A window open when the look changed kept the light palette down to its fields: Qt tells only
// the widgets inside windows, and they take the palette of their window.
TEST_F(DarkAppearanceTest, FieldsComboBoxAndListsAreDarkAlsoInAWindowOpenAtTheChange) {
    for (const bool openAtTheChange : {false, true}) {
        SCOPED_TRACE(openAtTheChange ? "open at the change" : "made in the dark");
        setMode(openAtTheChange ? Appearance::Mode::Light : Appearance::Mode::Dark);
        QWidget window;
        auto* list = new QListWidget(&window);
        list->addItem(QStringLiteral("Deep work"));
        auto* combo = new KTComboBox(&window);
        combo->addItem(QStringLiteral("25"));
        const std::vector<std::pair<const char*, QWidget*>> widgets = {
            {"text field", new QLineEdit(&window)}, {"combo box", combo}, {"list", list}};
        window.show();
        setMode(Appearance::Mode::Dark);
        for (const auto& [name, widget] : widgets) {
            SCOPED_TRACE(name);
            widget->resize(120, 60);
            const QImage image = widget->grab().toImage();
            // Only the light text may come near white; a light field would be white almost all over.
            EXPECT_LT(pixelsNear(image, Qt::white, 30), image.width() * image.height() / 20);
        }
    }
}

TEST_F(DarkAppearanceTest, SwitchAndScrollerColoursHaveDarkValues) {
    struct Case {
        const char* name;
        QColor light;
    };
    // The light values are the coded defaults.
    const std::vector<Case> cases = {{"reports_controls_border_color", QColor(0xB3, 0xB3, 0xB3)},
                                     {"reports_switch_color", QColor(0xF2, 0xF2, 0xF2)},
                                     {"reports_switch_active_color", QColor(Qt::white)},
                                     {"reports_text_color", QColor(0x85, 0x85, 0x85)},
                                     {"hvscroller_back_color", QColor(Qt::white)},
                                     {"hvscroller_knob_color", colorWithHEX(0xC2C2C2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(Appearance::Mode::Light);
        EXPECT_EQ(colorNamed(c.name, Qt::red), c.light);
        setMode(Appearance::Mode::Dark);
        const QColor dark = colorNamed(c.name, Qt::red);
        EXPECT_NE(dark, QColor(Qt::red));
        EXPECT_NE(dark, c.light);
    }
}

// A scroller kept the colours of the look it was made in: a list made in light kept a white track
// after the switch to dark. Colours set by its user stay.
TEST_F(DarkAppearanceTest, ScrollerFollowsTheLookItLivesThrough) {
    setMode(Appearance::Mode::Light);
    HVScroller follows;
    HVScroller custom;
    custom.setBackgroundColor(Qt::blue);
    for (HVScroller* scroller : {&follows, &custom}) {
        scroller->resize(8, 100);
        scroller->setRange(0, 10);
    }
    setMode(Appearance::Mode::Dark);
    EXPECT_EQ(follows.grab().toImage().pixelColor(4, 99), colorNamed("hvscroller_back_color", Qt::red));
    EXPECT_EQ(custom.grab().toImage().pixelColor(4, 99), QColor(Qt::blue));
}

// The arrow's greatest difference in lightness from the look's back colour.
int contrast(const QImage& arrow, const QColor& back) {
    int most = 0;
    for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x) {
            const QColor pixel = arrow.pixelColor(x, y);
            if (pixel.alpha() > 200) most = std::max(most, std::abs(pixel.lightness() - back.lightness()));
        }
    return most;
}

TEST_F(DarkAppearanceTest, DisabledPopUpArrowIsFainterThanEnabledInBothLooks) {
    for (const auto mode : {Appearance::Mode::Light, Appearance::Mode::Dark}) {
        SCOPED_TRACE(static_cast<int>(mode));
        setMode(mode);
        HVPopUpButton button;
        const QImage enabled = button.arrowImage();
        button.setEnabled(false);
        EXPECT_GT(contrast(enabled, back()), contrast(button.arrowImage(), back()) + 30);
    }
}

} // namespace
