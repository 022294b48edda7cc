/*
 * Places a text line inside a frame: (0, 0, 100, 30) with a cellHeight of 20 gives (5, 5, 90, 30),
 * keeping the frame's height.
 */
#include "controls/ZKSecureTextFieldCell.h"

QRectF ZKSecureTextFieldCell::editingRectForFrame(const QRectF& frame, double cellHeight) {
    return {frame.x() + 5, frame.y() + (frame.height() - cellHeight) / 2, frame.width() - 10, frame.height()};
}
