#pragma once

#include "platform/foundation/ZKColor.h"

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

// The catalogue's colour of that name in the current appearance (Appearance), or `defaultColor`
// when the name is empty or the catalogue lacks it. The catalogue is resources/colors.json:
// { "name": { "light": "#RRGGBB[AA]", "dark": "#RRGGBB[AA]" } }; a missing dark value uses the light one.
QColor colorNamed(std::string_view name, const QColor& defaultColor);
// The same from another catalogue of that form (a resource path such as ":/widget/colors.json"),
// in the look asked for rather than the application's.
QColor colorNamedInCatalogue(const QString& path, std::string_view name, bool dark, const QColor& defaultColor);

// The core colour value in Qt, and back.
QColor toQColor(const ZKColor& color);
ZKColor fromQColor(const QColor& color);

// The ZKColor constructors of the same names, as Qt colours.
QColor colorWithHEX(std::uint32_t rgb);
QColor colorWithHEXString(std::string_view text);
QColor colorWithRGBA(int red, int green, int blue, double alpha);

// The theme's red and green: "app_red_color" (else 0xFD8F86) and "app_green_color" (else 0x62C6A6).
QColor applicationRed();
QColor applicationGreen();

// The platform's plain greys: white 2/3, 1/2 and 1/3.
QColor lightGrayColor();
QColor grayColor();
QColor darkGrayColor();

// Gives one colour role of a widget's palette a colour (an invalid colour leaves it).
void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
