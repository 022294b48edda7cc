#pragma once

#include <QFont>
#include <QString>

// Fonts named in the drawings, mapped to the nearest installed family. Sizes are in points of
// the drawings, one point to one device-independent pixel, so a 16-point title is 16 pixels high
// whatever the screen's DPI setting.
QFont namedFont(const QString& family, double size);
// The desktop's user-interface family at that size.
QFont systemFont(double size);
// The same font at another size, and a font's size, in the same points.
QFont resizedFont(QFont font, double size);
double fontSize(const QFont& font);
// Makes every named and system font this family (tests pin one); an empty name undoes it.
void pinFontFamily(const QString& family);
