/*
 * Escapes text only when Qt would take it for markup; WhiteSpacePre then keeps its spaces and line
 * breaks.
 */
#include "platform/desktop/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

void updatePlainToolTip(QWidget* widget, const QString& text) {
    const QString tip = plainToolTip(text);
    if (widget->toolTip() != tip) widget->setToolTip(tip);
}
