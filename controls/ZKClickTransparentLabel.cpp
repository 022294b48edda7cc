/*
 * Shows markup characters literally and starts out letting clicks through.
 */
#include "controls/ZKClickTransparentLabel.h"

ZKClickTransparentLabel::ZKClickTransparentLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setClickTransparent(true);
}
