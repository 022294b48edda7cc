/*
 * Paints a button from state that the setters store: each setter keeps its values and calls
 * update(), and paintEvent later reads them back together with the pressed state.
 */
#include "screens/HVTitleButton.h"

#include <QPainter>

HVTitleButton::HVTitleButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::ArrowCursor);
}

void HVTitleButton::setTitle(const QString& title, const QFont& font, const QColor& color,
                             Qt::Alignment alignment) {
    setText(title);
    setFont(font);
    titleColor_ = color;
    alignment_ = alignment;
    update();
}

void HVTitleButton::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void HVTitleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (borderColor_.isValid()) {
        painter.setPen(QPen(borderColor_, 1));
        // The 1-wide pen is centred on the path, so the half-unit inset keeps the whole line
        // inside: a width of 100 gives edges at 0.5 and 99.5.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QColor color = titleColor_;
    if (isDown()) color.setAlphaF(color.alphaF() * 0.5);
    painter.setPen(color);
    painter.setFont(font());
    // drawText takes the text as it is: a title never turns into markup.
    const QRect box = rect().adjusted(alignment_ & Qt::AlignLeft ? 2 : 0, 0, 0, 0);
    painter.drawText(box, int(alignment_ | Qt::AlignVCenter), text());
}
