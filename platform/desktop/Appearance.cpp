/*
 * Holds the process-wide light or dark choice and turns it into the palette Qt's widgets draw
 * with. setMode() stores the mode, derives the palette from it, hands that to the application and
 * its windows, and only then emits changed(), so listeners find the new look in place. Both
 * isDark() and palette() judge the desktop by the palette remembered before the first replacement,
 * not by the one set here.
 */
#include "platform/desktop/Appearance.h"

#include "platform/desktop/ZKColors.h"

#include <QApplication>
#include <QStyle>

namespace {

bool isDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255. The fallback back colour 2A2A2C has lightness 43 and so counts
    // as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

// Qt's widgets in the dark look, around the catalogue's dark back and label colours.
QPalette darkPalette() {
    // The second argument is the fallback colour. The shades below are derived from `back`, so
    // they follow the catalogue's colour when it changes.
    const QColor back = colorNamed("main_back_color", QColor(0x2A, 0x2A, 0x2C));
    const QColor text = colorNamed("main_label_color", QColor(0xEC, 0xEC, 0xEC));
    const QColor dimmed = colorNamed("light_label_color", QColor(0x8A, 0x8A, 0x8C));
    QPalette palette(text, back, back.lighter(160), back.darker(160), back.darker(120), text,
                     QColor(Qt::white), back.darker(130), back);
    palette.setColor(QPalette::Button, back.lighter(125));
    palette.setColor(QPalette::AlternateBase, back.lighter(115));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x6C, 0xA8, 0xFF));
    palette.setColor(QPalette::LinkVisited, QColor(0xB0, 0x8C, 0xFF));
    palette.setColor(QPalette::ToolTipBase, back.lighter(125));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, colorNamed("placeholder_color", dimmed));
    // The Disabled group is set after the general roles, because setColor without a group writes
    // to all groups and would overwrite it.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, back.lighter(140));
    return palette;
}

} // namespace

Appearance& Appearance::instance() {
    static Appearance appearance;
    return appearance;
}

void Appearance::setMode(Mode mode) {
    if (mode == mode_) return;
    // Must come before setPalette() below: afterwards QGuiApplication::palette() returns our
    // palette, and System mode would judge the desktop by it. Later changes keep this first copy.
    if (!desktopPalette_) desktopPalette_ = QGuiApplication::palette();
    // Set before palette() is called, since that reads the mode through isDark().
    mode_ = mode;
    QApplication::setPalette(palette());
    // Qt tells only widgets inside windows of a new application palette, and those take it from
    // their window, so open windows and all within them kept the old look.
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(window, &paletteChange);
    emit changed();
}

QPalette Appearance::desktopPalette() const {
    // Until a mode change has stored a copy, the application's current palette stands for the
    // desktop's.
    return desktopPalette_.value_or(QGuiApplication::palette());
}

bool Appearance::isDark() const {
    switch (mode_) {
    case Mode::Light:
        return false;
    case Mode::Dark:
        return true;
    case Mode::System:
        break;
    }
    return isDarkPalette(desktopPalette());
}

QPalette Appearance::palette() const {
    const QPalette desktop = desktopPalette();
    // A desktop that already matches the look keeps its own palette, with the user's accent
    // colours. The built palette serves only a dark look on a light desktop.
    if (isDark()) return isDarkPalette(desktop) ? desktop : darkPalette();
    if (!isDarkPalette(desktop)) return desktop;
    // A light look on a dark desktop cannot use the desktop's palette, so the style's standard one
    // is taken.
    return QApplication::style() ? QApplication::style()->standardPalette() : QPalette(Qt::white);
}
