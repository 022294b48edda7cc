#pragma once

#include <QString>

class QFont;

// Measures of text as Qt lays it out: wrapped at word boundaries, and inside a word where one
// word is wider than the column; line feeds break lines.

// The height of the text laid out in the font in a column `width` pixels wide, of unbounded
// height, without padding; 0 for empty text.
qreal heightForWidth(const QString& text, const QFont& font, qreal width);
// The same plus 4, the room that drawing the text in a field needs.
qreal heightForStringDrawing(const QString& text, const QFont& font, qreal width);
// The text as it fits in `width` pixels on one line (its line ends read as spaces): the whole text
// when it fits, else its longest prefix that fits with "…" after it; with `addQuotes`, inside
// double quotes that fit as well. Empty where not even the quotes fit.
QString stringByTruncatingToWidth(const QString& text, qreal width, const QFont& font, bool addQuotes);
