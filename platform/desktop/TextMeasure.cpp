/*
 * Measures wrapped text by laying it out line by line and adding up the line heights, and shortens
 * text to fit one line. Nothing is drawn.
 */
#include "platform/desktop/TextMeasure.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

qreal heightForWidth(const QString& text, const QFont& font, qreal width) {
    if (text.isEmpty()) return 0;
    QString lines = text;
    // QTextLayout breaks at a line separator but not at a line feed.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(0, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

qreal heightForStringDrawing(const QString& text, const QFont& font, qreal width) {
    return heightForWidth(text, font, width) + 4;
}

QString stringByTruncatingToWidth(const QString& text, qreal width, const QFont& font, bool addQuotes) {
    const QFontMetricsF metrics(font);
    const QString quote = addQuotes ? QStringLiteral("\"") : QString();
    // Both quotes are paid for first: 100 pixels with quotes 5 wide leave 90 for the text.
    const qreal room = width - 2 * metrics.horizontalAdvance(quote);
    // Written as a negation so that a NaN width is refused too.
    if (!(room >= 0)) return {};
    QString line = text;
    // Comes before the single characters, so that a CRLF becomes one space and not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return quote + metrics.elidedText(line, Qt::ElideRight, room) + quote;
}
