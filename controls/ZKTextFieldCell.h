#pragma once

#include <QRectF>

// Where a ZKTextField's text line sits: 5 pt in from either side and lifted half the free height
// plus one point, in whole points.
class ZKTextFieldCell {
  public:
    // `rect` and the answer are in the field's y-up coordinates; the text line, `cellHeight` high,
    // stands on the answer's y edge.
    static QRectF newRectForRect(const QRectF& rect, double cellHeight);
};
