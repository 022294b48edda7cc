/*
 * Draws a push button as bevel and label separately, so that the label can move up while the bevel
 * stays.
 */
#include "controls/YQButtonTextTopCell.h"

#include <QStyleOptionButton>
#include <QStylePainter>

YQButtonTextTopCell::YQButtonTextTopCell(QWidget* parent) : QPushButton(parent) {}

QRect YQButtonTextTopCell::titleRectForBounds(const QRect& bounds) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = bounds;
    // Qt's y grows downward, so -1 is one up.
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).translated(0, -1);
}

void YQButtonTextTopCell::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // Changed only after the bevel, which needs the full bounds.
    option.rect = titleRectForBounds(rect());
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
