/*
 * Cuts an image into nine parts by its insets and paints them stretched to a rectangle. Drawing
 * asks for the slices, which are cut once and kept until the insets change. Drawing with an
 * operation and fraction adds a second stage: the parts are first composed into a cached image,
 * which is then painted as one picture. The mutex covers the insets and the slices and is not
 * recursive, so the methods that take it must not be called with it held.
 */
#include "controls/DYImage.h"

#include "controls/ImagePlus.h"
#include "controls/YUpGeometry.h"

#include <cmath>

namespace {
// An inset that is not a finite positive length is none: it would cut outside the picture.
DYEdgeInsets usable(const DYEdgeInsets& insets) {
    const auto length = [](double inset) { return std::isfinite(inset) && inset > 0 ? inset : 0; };
    return {length(insets.top), length(insets.left), length(insets.bottom), length(insets.right)};
}
} // namespace

DYImage::DYImage(QImage image, const DYEdgeInsets& insets)
    : image_(std::move(image)), stretchInsets_(usable(insets)) {}

DYEdgeInsets DYImage::stretchInsets() const {
    std::lock_guard lock(mutex_);
    return stretchInsets_;
}

void DYImage::setStretchInsets(const DYEdgeInsets& insets) {
    {
        std::lock_guard lock(mutex_);
        stretchInsets_ = usable(insets);
        sliceImages_.reset();
    }
    // Without a size the next draw cannot match the cache, so it renders again with the new
    // insets.
    cachedImage_ = QImage();
    cachedImageSize_.reset();
}

// For a 30 x 20 image with insets of 5 the middle is 20 x 10, and the first part, (0, 15, 5, 5),
// is the top-left corner because y grows upward. Insets wider than the image make the middle
// negative, which yields null slices that drawing skips.
DYImage::Slices DYImage::sliceImages() {
    std::lock_guard lock(mutex_);
    if (!sliceImages_) {
        const double width = image_.width();
        const double height = image_.height();
        const auto [t, l, b, r] = stretchInsets_;
        const double middleWidth = width - l - r;
        const double middleHeight = height - t - b;
        // The platform's cutting order and bottom-up rectangles.
        const std::array<QRectF, 9> parts = {
            QRectF(0, height - t, l, t),
            QRectF(l, height - t, middleWidth, t),
            QRectF(width - r, height - t, r, t),
            QRectF(0, b, l, middleHeight),
            QRectF(l, b, middleWidth, middleHeight),
            QRectF(width - r, b, r, middleHeight),
            QRectF(0, 0, l, b),
            QRectF(l, 0, middleWidth, b),
            QRectF(width - r, 0, r, b),
        };
        Slices slices;
        for (std::size_t i = 0; i < parts.size(); ++i)
            slices[i] = sliceFromRect(parts[i]);
        sliceImages_ = std::move(slices);
    }
    return *sliceImages_;
}

QImage DYImage::sliceFromRect(const QRectF& yUpRect) const {
    if (yUpRect.width() <= 0 || yUpRect.height() <= 0) return {};
    return image_.copy(YUpGeometry::toQt(yUpRect, image_.height()).toRect());
}

void DYImage::drawInRect(QPainter& painter, const QRectF& rect) {
    const Slices slices = sliceImages();
    const DYEdgeInsets insets = stretchInsets();
    // QRectF's right() is left plus width, so a rectangle from 0 to 100 with side insets of 5 has
    // columns at 0, 5 and 95, of widths 5, 90 and 5.
    const std::array<double, 3> columnX = {rect.left(), rect.left() + insets.left,
                                           rect.right() - insets.right};
    const std::array<double, 3> columnWidth = {insets.left, rect.width() - insets.left - insets.right,
                                               insets.right};
    const std::array<double, 3> rowY = {rect.top(), rect.top() + insets.top, rect.bottom() - insets.bottom};
    const std::array<double, 3> rowHeight = {insets.top, rect.height() - insets.top - insets.bottom,
                                             insets.bottom};
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column) {
            const QRectF target(columnX[column], rowY[row], columnWidth[column], rowHeight[row]);
            // Slices run row by row from the top: row 1, column 2 is slice 5, the right edge. A
            // target too small for its insets has a negative middle, which isEmpty() catches.
            if (const QImage& slice = slices[row * 3 + column]; !slice.isNull() && !target.isEmpty())
                painter.drawImage(target, slice);
        }
    painter.restore();
}

void DYImage::drawInRectOperationFraction(QPainter& painter, const QRectF& rect,
                                          QPainter::CompositionMode operation, double fraction) {
    const QSize size = rect.size().toSize();
    if (size.isEmpty()) return;
    // An unset cached size differs from every size, so the first draw renders too. The cache's
    // painter ends with this block, before the image is itself drawn.
    if (cachedImageSize_ != size) {
        cachedImage_ = ImagePlus::imageWithColorSize(Qt::transparent, size);
        QPainter cache(&cachedImage_);
        drawInRect(cache, QRectF(QPointF(), size));
        cachedImageSize_ = size;
    }
    painter.save();
    painter.setCompositionMode(operation);
    // Applied to the composed picture, the opacity acts once, even where neighbouring parts might
    // overlap.
    painter.setOpacity(fraction);
    painter.drawImage(rect.topLeft(), cachedImage_);
    painter.restore();
}
