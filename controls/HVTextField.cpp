/*
 * Calls the delegate, if one is set, before QLineEdit's own focus handling runs.
 */
#include "controls/HVTextField.h"

#include "controls/HVTextFieldProtocol.h"

HVTextField::HVTextField(QWidget* parent) : QLineEdit(parent) {}

void HVTextField::focusInEvent(QFocusEvent* event) {
    if (delegate_) delegate_->textFielddDidBecomeFirstResponder(this);
    QLineEdit::focusInEvent(event);
}
