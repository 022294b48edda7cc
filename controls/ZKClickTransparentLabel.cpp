#include "ZKClickTransparentLabel.h"

ZKClickTransparentLabel::ZKClickTransparentLabel(QWidget* parent) : QLabel(parent) {
    setClickTransparent(true);
}
