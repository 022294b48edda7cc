/*
 * Clamps a frame into the available area of one screen, one axis at a time, without changing its
 * size.
 */
#include "controls/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

QRect availableAreaAt(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int fittedStart(int start, int length, int areaStart, int areaLength) {
    // The outer max wins, so a frame too long for the area begins at the area's start: area 0 to
    // 100 and length 120 give at most -20, then 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

QRect fittedToScreen(const QRect& frame, QPoint anchor) {
    const QRect area = availableAreaAt(anchor);
    if (area.isEmpty()) return frame;
    return QRect(QPoint(fittedStart(frame.x(), frame.width(), area.x(), area.width()),
                        fittedStart(frame.y(), frame.height(), area.y(), area.height())),
                 frame.size());
}

QRect besideWindow(const QRect& frame, const QRect& parent, int gap) {
    const QRect area = availableAreaAt(parent.center());
    const int left = parent.left() - gap - frame.width();
    // QRect::right() is the last pixel inside, so the 1 steps past it: a parent at 100, 200 wide,
    // with a gap of 5 gives 305.
    const int x = left >= area.left() ? left : parent.right() + 1 + gap;
    return fittedToScreen(QRect(QPoint(x, frame.y()), frame.size()), parent.center());
}

void moveOnScreen(QWidget& window, QPoint topLeft, QPoint anchor) {
    window.move(fittedToScreen(QRect(topLeft, window.size()), anchor).topLeft());
}
