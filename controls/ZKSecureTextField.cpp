#include "controls/ZKSecureTextField.h"

#include "controls/ZKSecureTextFieldCell.h"

#include <QKeyEvent>

ZKSecureTextField::ZKSecureTextField(QWidget* parent) : ZKTextField(parent) {
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                        Qt::ImhNoAutoUppercase);
    updateTextMargins(); // the base placed the line before this class's rectangle applied
}

QRectF ZKSecureTextField::textRectForBounds(const QRectF& bounds, double cellHeight) const {
    return ZKSecureTextFieldCell::editingRectForFrame(bounds, cellHeight);
}

void ZKSecureTextField::keyPressEvent(QKeyEvent* event) {
    // Qt already copies nothing from a hidden field; refusing the keys keeps it so whatever the mode.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) return event->accept();
    ZKTextField::keyPressEvent(event);
}
