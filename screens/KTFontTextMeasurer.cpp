/*
 * Returns the height of the text wrapped at word boundaries to the given width; the 1e9-high box
 * sets no practical limit.
 */
#include "screens/KTFontTextMeasurer.h"

#include "screens/KTTaskCell.h"

#include <QFontMetricsF>

double KTFontTextMeasurer::heightOfText(const std::string& text, double width) const {
    const QFontMetricsF metrics(KTTaskCell::titleFont());
    return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, QString::fromStdString(text))
        .height();
}
