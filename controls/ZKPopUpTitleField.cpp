#include "controls/ZKPopUpTitleField.h"

#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <limits>

namespace {
// The gap a text field keeps between its edge and its text.
constexpr double kTextInset = 2;

// Where the details begin in `shown`, the form of `whole` truncated in the middle; `whole` holds
// them from `start`. A middle truncation keeps a head of `whole`, an ellipsis and a tail.
qsizetype detailsStartIn(const QString& shown, const QString& whole, qsizetype start) {
    if (shown == whole) return start;
    const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
    if (ellipsis < 0 || start <= ellipsis) return std::min(start, shown.size());
    const qsizetype tailStart = whole.size() - (shown.size() - ellipsis - 1);
    return ellipsis + 1 + std::max<qsizetype>(0, start - tailStart);
}

} // namespace

QString plainTitle(const QString& title, const QString& details) {
    return details.isEmpty() ? title : title + QLatin1Char(' ') + details;
}

ZKPopUpTitleField::ZKPopUpTitleField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // Titles of any length are shown and renamed whole, never cut at the line edit's default limit.
    setMaxLength(std::numeric_limits<int>::max());
    setEditing(false);
}

void ZKPopUpTitleField::setTitle(const Title& title) {
    // The timer screen repeats its title on every tick; only a change is drawn.
    const QString text = plainTitle(title.title, title.details);
    if (title == title_ && text == this->text()) return;
    title_ = title;
    setText(text);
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

    const qsizetype greyFrom =
        title_.details.isEmpty() ? shown.size() : detailsStartIn(shown, whole, title_.title.size() + 1);
    const QString head = shown.left(greyFrom);
    painter.setPen(textColor);
    painter.drawText(QPointF(x, baseline), head);
    if (greyFrom >= shown.size()) return;
    painter.setPen(lightGrayColor());
    painter.drawText(QPointF(x + metrics.horizontalAdvance(head), baseline), shown.mid(greyFrom));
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

bool ZKPopUpTitleField::focusNextPrevChild(bool next) {
    const bool moved = QLineEdit::focusNextPrevChild(next);
    // Still editable: the keyboard stayed here, so no focus loss ended the entry.
    if (!isReadOnly() && onFinishKey) onFinishKey();
    return moved;
}

void ZKPopUpTitleField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!isReadOnly() && onFocusLost) onFocusLost();
}
