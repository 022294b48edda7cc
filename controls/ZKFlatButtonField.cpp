#include "ZKFlatButtonField.h"

ZKFlatButtonField::ZKFlatButtonField(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
