#include "controls/ZKSecureTextField.h"

#include "controls/ZKSecureTextFieldCell.h"

ZKSecureTextField::ZKSecureTextField(QWidget* parent) : ZKTextField(parent) {
    setEchoMode(QLineEdit::Password);
    updateTextMargins(); // the base placed the line before this class's rectangle applied
}

QRectF ZKSecureTextField::textRectForBounds(const QRectF& bounds, double cellHeight) const {
    return ZKSecureTextFieldCell::editingRectForFrame(bounds, cellHeight);
}
