/*
 * Keeps an image and a colour, repainting on each change; a non-null image hides the colour, and
 * with neither set nothing is painted.
 */
#include "controls/BackgroundView.h"

#include <QPainter>

void BackgroundView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void BackgroundView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void BackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image_);
    } else if (color_.isValid()) {
        painter.fillRect(rect(), color_);
    }
}
