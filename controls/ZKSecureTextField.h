#pragma once

#include "controls/ZKTextField.h"

// The hidden-entry twin of ZKTextField. It draws no box of its own (a ZKSecureTextFieldBackView
// behind it does) and lifts its text line by exactly half the free height.
class ZKSecureTextField : public ZKTextField {
    Q_OBJECT

  public:
    explicit ZKSecureTextField(QWidget* parent = nullptr);

  protected:
    bool drawsBox() const override { return false; }
    QRectF textRectForBounds(const QRectF& bounds, double cellHeight) const override;
};
