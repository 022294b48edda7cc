#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

class QRect;

// The one place where geometry with y growing upward (the drawings' own coordinates) meets Qt's
// y growing downward. Inside a box (a widget, a window, an image) y is flipped about the box's
// height. On the virtual desktop the y-up origin is the bottom-left corner of the primary
// screen, so every screen, whatever its height, flips about the primary screen's height.
namespace YUpGeometry {

QPointF toQt(QPointF point, double boxHeight);
QRectF toQt(const QRectF& rect, double boxHeight);
QPointF fromQt(QPointF point, double boxHeight);
QRectF fromQt(const QRectF& rect, double boxHeight);
// For painting paths given in y-up coordinates into a box of that height (never text).
QTransform painterTransform(double boxHeight);

// Desktop conversions against an explicit primary-screen geometry (Qt coordinates)...
QPointF screenToQt(QPointF point, const QRect& primaryScreen);
QRectF screenToQt(const QRectF& rect, const QRect& primaryScreen);
QPointF screenFromQt(QPointF point, const QRect& primaryScreen);
QRectF screenFromQt(const QRectF& rect, const QRect& primaryScreen);
// ...and against the application's primary screen.
QPointF screenToQt(QPointF point);
QRectF screenToQt(const QRectF& rect);
QPointF screenFromQt(QPointF point);
QRectF screenFromQt(const QRectF& rect);

} // namespace YUpGeometry
