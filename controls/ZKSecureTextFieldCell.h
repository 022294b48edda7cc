#pragma once

#include <QRectF>

// Where a ZKSecureTextField's text line sits: 5 pt in from either side and lifted exactly half
// the free height.
class ZKSecureTextFieldCell {
  public:
    // `frame` and the answer are in the field's y-up coordinates; the text line, `cellHeight`
    // high, stands on the answer's y edge.
    static QRectF editingRectForFrame(const QRectF& frame, double cellHeight);
};
