#include "ZKPopUpTitleField.h"

#include "ZKColors.h"
#include "ZKFonts.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

namespace {
// The gap a text field keeps between its edge and its text.
constexpr double kTextInset = 2;
} // namespace

QString plainTitle(const QString& title, const QString& details) {
    return details.isEmpty() ? title : title + QLatin1Char(' ') + details;
}

ZKPopUpTitleField::ZKPopUpTitleField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setEditing(false);
}

void ZKPopUpTitleField::setTitle(const Title& title) {
    title_ = title;
    setText(plainTitle(title.title, title.details));
    update();
}

void ZKPopUpTitleField::setEditing(bool editing) {
    setReadOnly(!editing);
    setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
    update();
}

void ZKPopUpTitleField::paintEvent(QPaintEvent* event) {
    if (!isReadOnly()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor);
    const QFont font = title_.size > 0 ? resizedFont(this->font(), title_.size) : this->font();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF area = QRectF(rect()).adjusted(kTextInset, 0, -kTextInset, 0);
    const QString whole = plainTitle(title_.title, title_.details);
    const QString shown = metrics.elidedText(whole, Qt::ElideMiddle, area.width());
    double x = area.left();
    const double textWidth = metrics.horizontalAdvance(shown);
    if (titleAlignment & Qt::AlignHCenter)
        x += (area.width() - textWidth) / 2;
    else if (titleAlignment & Qt::AlignRight)
        x += area.width() - textWidth;
    const double baseline = area.top() + (area.height() + metrics.ascent() - metrics.descent()) / 2;

    painter.setPen(textColor);
    if (shown != whole || title_.details.isEmpty()) {
        painter.drawText(QPointF(x, baseline), shown);
        return;
    }
    const QString head = title_.title + QLatin1Char(' ');
    painter.drawText(QPointF(x, baseline), head);
    painter.setPen(lightGrayColor());
    painter.drawText(QPointF(x + metrics.horizontalAdvance(head), baseline), title_.details);
}

void ZKPopUpTitleField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!isReadOnly() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        if (onFinishKey) onFinishKey();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ZKPopUpTitleField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!isReadOnly() && onFocusLost) onFocusLost();
}
