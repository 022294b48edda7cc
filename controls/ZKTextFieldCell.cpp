/*
 * Turns a field's bounds into its text rectangle; height 30 with a line of 17 gives trunc(7.5), a
 * lift of 7.
 */
#include "controls/ZKTextFieldCell.h"

#include <cmath>

QRectF ZKTextFieldCell::newRectForRect(const QRectF& rect, double cellHeight) {
    const double lift = std::trunc((rect.height() - cellHeight) / 2 + 1);
    return {rect.x() + 5, rect.y() + lift, rect.width() - 10, rect.height()};
}
