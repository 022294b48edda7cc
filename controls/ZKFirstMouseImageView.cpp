/*
 * Turns a left press, not its release, into `clicked()`, and leaves other buttons to QLabel's own
 * handling.
 */
#include "controls/ZKFirstMouseImageView.h"

#include <QMouseEvent>

ZKFirstMouseImageView::ZKFirstMouseImageView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void ZKFirstMouseImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    event->accept();
    emit clicked();
}
