#pragma once

#include "controls/ZKTextField.h"

// The hidden-entry twin of ZKTextField. It draws no box of its own (a ZKSecureTextFieldBackView
// behind it does) and lifts its text line by exactly half the free height. What is typed never
// leaves it: no echo, no copy or cut (keys or menu), no drag, no X selection, no input-method
// prediction.
class ZKSecureTextField : public ZKTextField {
    Q_OBJECT

  public:
    explicit ZKSecureTextField(QWidget* parent = nullptr);

  protected:
    bool drawsBox() const override { return false; }
    QRectF textRectForBounds(const QRectF& bounds, double cellHeight) const override;
    void keyPressEvent(QKeyEvent* event) override;
};
