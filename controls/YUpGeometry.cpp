/*
 * Converts between y-up and Qt coordinates by flipping y about a height. The box and desktop
 * conversions all end in the two toQt() functions; the desktop ones first get their height from
 * the primary screen. painterTransform() gives the same flip as a matrix.
 */
#include "controls/YUpGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace YUpGeometry {

namespace {

// The line that flips desktop coordinates: y-up 0 is the primary screen's bottom edge.
double desktopFlipHeight(const QRect& primaryScreen) {
    return primaryScreen.y() + primaryScreen.height();
}

QRect primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle makes the flip height 0, so y is only negated.
    return screen ? screen->geometry() : QRect();
}

} // namespace

QPointF toQt(QPointF point, double boxHeight) {
    return {point.x(), boxHeight - point.y()};
}

QRectF toQt(const QRectF& rect, double boxHeight) {
    // The edge with the smallest y changes sides in the flip, so the height is subtracted too. In
    // a box of 100, y 10 with height 20 becomes 70, and 70 becomes 10 again.
    return {rect.x(), boxHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

// Flipping is its own inverse; the two names say which way a call site goes.
QPointF fromQt(QPointF point, double boxHeight) {
    return toQt(point, boxHeight);
}
QRectF fromQt(const QRectF& rect, double boxHeight) {
    return toQt(rect, boxHeight);
}

QTransform painterTransform(double boxHeight) {
    // Maps y to boxHeight - y: 30 in a box of 100 lands at 70.
    return QTransform(1, 0, 0, -1, 0, boxHeight);
}

QPointF screenToQt(QPointF point, const QRect& primaryScreen) {
    return toQt(point, desktopFlipHeight(primaryScreen));
}
QRectF screenToQt(const QRectF& rect, const QRect& primaryScreen) {
    return toQt(rect, desktopFlipHeight(primaryScreen));
}
QPointF screenFromQt(QPointF point, const QRect& primaryScreen) {
    return toQt(point, desktopFlipHeight(primaryScreen));
}
QRectF screenFromQt(const QRectF& rect, const QRect& primaryScreen) {
    return toQt(rect, desktopFlipHeight(primaryScreen));
}

QPointF screenToQt(QPointF point) {
    return screenToQt(point, primaryScreenGeometry());
}
QRectF screenToQt(const QRectF& rect) {
    return screenToQt(rect, primaryScreenGeometry());
}
QPointF screenFromQt(QPointF point) {
    return screenFromQt(point, primaryScreenGeometry());
}
QRectF screenFromQt(const QRectF& rect) {
    return screenFromQt(rect, primaryScreenGeometry());
}

} // namespace YUpGeometry
