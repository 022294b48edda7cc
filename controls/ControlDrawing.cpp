/*
 * Paints a field's box from one path, shared by fill and outline, and restores the painter's
 * state.
 */
#include "controls/ControlDrawing.h"

#include <QPainter>
#include <QPainterPath>

void drawFieldBox(QPainter& painter, const QSizeF& size, double radius, const QColor& fill,
                  const QColor& stroke) {
    QPainterPath path;
    // Inset by half the pen's width, so the stroke stays inside `size`.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.isValid()) painter.fillPath(path, fill);
    painter.strokePath(path, QPen(stroke, 1));
    painter.restore();
}
