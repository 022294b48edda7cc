/*
 * A button that paints nothing but its centred image, replaced by a tinted copy while held down.
 * The copy is made afresh in paintEvent(), so the setters only store their value and ask for a
 * repaint.
 */
#include "controls/ZKButtonCell.h"

#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <cmath>

namespace {
// Rounded half away from zero, as the channel is written back.
int channel(double component) {
    // For example, 0.5 gives 127.5 and so 128.
    return static_cast<int>(std::round(component * 255));
}
} // namespace

ZKButtonCell::ZKButtonCell(QWidget* parent)
    : QAbstractButton(parent), selectedColor_(colorWithHEX(0x0B8A71)) {}

void ZKButtonCell::setSelectedColor(const QColor& color) {
    selectedColor_ = color;
    update();
}

void ZKButtonCell::setImage(const QImage& image) {
    image_ = image;
    update();
}

QImage ZKButtonCell::tintedImage(const QImage& image, const QColor& color) {
    // This format has one QRgb per pixel with colour not multiplied by alpha, as the loop below
    // needs. The caller's image stays unchanged.
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb target = qRgba(channel(color.redF()), channel(color.greenF()), channel(color.blueF()),
                              channel(color.alphaF()));
    for (int y = 0; y < tinted.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x)
            if (qAlpha(row[x]) >= 100) row[x] = target;
    }
    return tinted;
}

void ZKButtonCell::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    const QImage shown = isDown() ? tintedImage(image_, selectedColor_) : image_;
    // In logical units: 64 pixels at a ratio of 2 take up 32.
    const QSizeF size = image_.deviceIndependentSize();
    const QRectF frame((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
    painter.drawImage(frame, shown);
}
