/*
 * Draws its own rounded box beneath a frameless, transparent line edit and positions the text
 * purely through text margins. Those margins depend on the field's size and font, so
 * updateTextMargins() runs from the resize and font change events instead of from the setters. The
 * vertical position is worked out in y-up coordinates by ZKTextFieldCell and flipped before use.
 */
#include "controls/ZKTextField.h"

#include "controls/ControlDrawing.h"
#include "controls/YUpGeometry.h"
#include "controls/ZKTextFieldCell.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

ZKTextField::ZKTextField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setFrame(false);
    // The box is ours; the line edit's own panel stays clear.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::PlaceholderText, lightGrayColor());
    setPalette(colors);
    setText(QString());
    // Comes before configureWithSettings(), which builds the font from the stored size.
    setFontSize(14);
    setTextColor(QColor(74, 74, 74));
    configureWithSettings();
}

void ZKTextField::configureWithSettings() {
    backgroundColor_ = Qt::white;
    setFont(systemFont(fontSize_));
    update();
}

void ZKTextField::setVerticalAlignment(qint64 alignment) {
    verticalAlignment_ = alignment;
    update();
}

void ZKTextField::setFontSize(double size) {
    fontSize_ = size;
    setFont(systemFont(size));
    setPlaceholderString(placeholderString());
}

// Without a value the current placeholder stays; an empty string removes it.
void ZKTextField::setPlaceholderString(const std::optional<QString>& placeholder) {
    // The line edit draws its placeholder in the field's font, so the size follows setFontSize.
    if (placeholder) setPlaceholderText(*placeholder);
}

QColor ZKTextField::textColor() const {
    return palette().color(QPalette::Text);
}

void ZKTextField::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

void ZKTextField::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

// Changes only the fill, and replaces the colour set through setBackgroundColor().
void ZKTextField::setEditable(bool editable) {
    setBackgroundColor(editable ? QColor(Qt::white) : QColor(Qt::transparent));
}

QRectF ZKTextField::textRectForBounds(const QRectF& bounds, double cellHeight) const {
    return ZKTextFieldCell::newRectForRect(bounds, cellHeight);
}

void ZKTextField::updateTextMargins() {
    // The natural height of a frameless line: the font's line plus the line edit's own margins.
    const double cellHeight = std::ceil(QFontMetricsF(font()).height()) + 2;
    const QRectF textUp = textRectForBounds(QRectF(0, 0, width(), height()), cellHeight);
    // Only the origin and width come from the cell; the height is the line's own, so the flipped
    // rectangle encloses exactly one line.
    const QRectF line =
        YUpGeometry::toQt(QRectF(textUp.x(), textUp.y(), textUp.width(), cellHeight), height());
    // Margins are the distances from that line to the four edges. In a field of 100 by 30, a line
    // at (5, 5) measuring 90 by 20 would give 5 on every side.
    setTextMargins(qRound(line.left()), qRound(line.top()), qRound(width() - line.right()),
                   qRound(height() - line.bottom()));
}

void ZKTextField::paintEvent(QPaintEvent* event) {
    // The box goes first so that the text lands on top of it. The inner scope ends this painter
    // before the base class opens its own, as Qt allows only one active painter on a widget.
    if (drawsBox()) {
        QPainter painter(this);
        drawFieldBox(painter, size(), 5, backgroundColor_, colorOr(borderColor_, lightGrayColor()));
    }
    QLineEdit::paintEvent(event);
}

void ZKTextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    updateTextMargins();
}

void ZKTextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // setFont() leads here when the font really changes, which is why setFontSize() does not
    // update the margins itself.
    if (event->type() == QEvent::FontChange) updateTextMargins();
}
