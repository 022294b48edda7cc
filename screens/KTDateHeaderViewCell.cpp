/*
 * Holds a title, a font and two colours, and draws them as one row into a painter that the caller
 * supplies. A date is first turned into a title, so both setters end in the same path, which also
 * fetches the colours anew.
 */
#include "screens/KTDateHeaderViewCell.h"

#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Calendar.h"

#include <QPainter>

KTDateHeaderViewCell::KTDateHeaderViewCell() : font_(namedFont(QStringLiteral("Helvetica Neue"), 13)) {
    updateColors();
}

QString KTDateHeaderViewCell::dateTitle(double date) {
    const auto calendar = Calendar::current();
    return QString::fromStdString(
        calendar->format(date, calendar->stylePattern(DateStyle::Full, DateStyle::None)));
}

void KTDateHeaderViewCell::setDate(double date) {
    setSectionTitle(dateTitle(date));
}

void KTDateHeaderViewCell::setSectionTitle(const QString& title) {
    sectionTitle_ = title;
    updateColors();
}

void KTDateHeaderViewCell::updateColors() {
    backgroundColor_ =
        colorNamed("date_header_back_color", QColor::fromRgbF(0.96484375, 0.96484375, 0.96484375));
    textColor_ = colorNamed("date_header_text_color", colorWithHEX(0x808080));
}

void KTDateHeaderViewCell::paint(QPainter& painter, const QRect& rect) const {
    // The painter belongs to the caller, so the font and pen set here are undone before returning.
    painter.save();
    painter.fillRect(rect, backgroundColor_);
    painter.setFont(font_);
    painter.setPen(textColor_);
    const QRect text = rect.adjusted(10, 0, -10, 0);
    // Elided to the same width it is drawn in: a 300-wide row leaves 280 after the two margins of
    // 10.
    const QString shown = QFontMetrics(font_).elidedText(sectionTitle_, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}
