/*
 * Sets up a frameless popup whose layout adds no margins, and turns each hide, whatever its cause,
 * into didResignKey.
 */
#include "controls/ZKCWindow.h"

#include <QVBoxLayout>

ZKCWindow::ZKCWindow(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ZKCWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit didResignKey();
}
