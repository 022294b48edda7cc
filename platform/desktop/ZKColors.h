#pragma once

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

// 0xRRGGBB, opaque.
QColor colorWithHEX(std::uint32_t rgb);
// Six hex digits RRGGBB in either case; every "#" is dropped first and characters after the
// sixth are ignored. Each pair is read up to its first non-hex character, so a pair that is
// missing or starts with one reads as 0.
QColor colorWithHEXString(std::string_view text);
// Components 0-255 and alpha 0..1, each limited to its range.
QColor colorWithRGBA(int red, int green, int blue, double alpha);

// The theme colours "app_red_color" (default hex FD8F86) and "app_green_color" (62C6A6).
QColor applicationRed();
QColor applicationGreen();

// The platform's plain greys: white 2/3, 1/2 and 1/3.
QColor lightGrayColor();
QColor grayColor();
QColor darkGrayColor();

// Gives one colour role of a widget's palette a colour (an invalid colour leaves it).
void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
