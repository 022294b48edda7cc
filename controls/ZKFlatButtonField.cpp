#include "controls/ZKFlatButtonField.h"

ZKFlatButtonField::ZKFlatButtonField(QWidget* parent) : ElidedLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Inside a button a label would take the button's text colour; its own colour is the title's.
    setForegroundRole(QPalette::WindowText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
