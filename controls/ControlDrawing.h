#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// `color`, or `fallback` when `color` is invalid (none).
inline QColor colorOr(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

// The rounded box of the drawn fields: the rectangle (0.5, 0.5, W - 1, H - 1) with the corner
// radius, filled, then stroked with a 1 pt line. An invalid fill colour leaves the inside as it is.
void drawFieldBox(QPainter& painter, const QSizeF& size, double radius, const QColor& fill,
                  const QColor& stroke);
