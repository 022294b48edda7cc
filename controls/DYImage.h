#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <array>
#include <mutex>
#include <optional>

// Widths of the fixed border parts of a stretchable image, in points.
struct DYEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// An image that draws itself as nine parts: the corners at their own size, the edges stretched
// along their length and the centre both ways. The parts are cut on first use, under the
// object's lock; the rendering at one destination size is kept until another size is asked for.
// Nothing in the application creates one.
class DYImage {
  public:
    // The parts in cutting order: the top row left to right, then the middle row, then the bottom.
    using Slices = std::array<QImage, 9>;

    // An inset that is not a finite positive length counts as none.
    DYImage(QImage image, const DYEdgeInsets& insets);

    const QImage& image() const { return image_; }
    DYEdgeInsets stretchInsets() const;
    // Parts already cut, and the kept rendering, are dropped.
    void setStretchInsets(const DYEdgeInsets& insets);

    // The nine parts, cut from the image on first use.
    Slices sliceImages();
    // The part of the image under the rectangle, given with y growing upward from the image's
    // bottom edge, copied at full opacity; a null image when the width or height is not positive.
    QImage sliceFromRect(const QRectF& yUpRect) const;

    // The nine parts into the rectangle (Qt coordinates), source-over and fully opaque. Parts that
    // the rectangle leaves no room for are left out.
    void drawInRect(QPainter& painter, const QRectF& rect);
    // The nine parts, rendered once per destination size, drawn at the rectangle's top-left corner
    // with that composition mode and opacity.
    void drawInRectOperationFraction(QPainter& painter, const QRectF& rect,
                                     QPainter::CompositionMode operation, double fraction);
    const QImage& cachedImage() const { return cachedImage_; }
    std::optional<QSize> cachedImageSize() const { return cachedImageSize_; }

  private:
    const QImage image_;
    mutable std::mutex mutex_;
    DYEdgeInsets stretchInsets_;
    std::optional<Slices> sliceImages_;
    QImage cachedImage_;
    std::optional<QSize> cachedImageSize_;
};
