/*
 * Paints a tag row in three layers, background, check box and elided name, taking the tick and the
 * name from the model's roles and the looks from the values last set on the delegate.
 */
#include "screens/HVFilterCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

void HVFilterCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    painter->save();
    painter->fillRect(option.rect, backColor_);

    QStyleOptionButton box;
    // With the row's top at 0 and 21 points of height, center().y() is 10, so the box covers 4 to
    // 16 with 4 points free above and below. It ends 7 points before the name.
    box.rect = QRect(option.rect.left() + 6, option.rect.center().y() - 6, 13, 13);
    box.state =
        QStyle::State_Enabled |
        (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    box.palette = option.palette;
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())
        ->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);

    const QRect text = option.rect.adjusted(26, 0, -4, 0);
    painter->setFont(font_);
    painter->setPen(textColor_);
    const QString name =
        QFontMetrics(font_).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
    // drawText never reads markup: a tag named "<b>x</b>" shows its brackets.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->restore();
}

QSize HVFilterCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}
