/*
 * Creates, scales, encodes and saves QImages. Encoding for files and Base64 goes through
 * encoded(), whose empty result stands for failure and stops the writers before they touch the
 * disk. Fitting goes through drawInRectOperationFractionMethod, which either crops the source
 * rectangle or shrinks the target one, so that the image keeps its proportions up to rounding;
 * resizedImage alone stretches to the given size.
 */
#include "controls/ImagePlus.h"

#include "controls/DYImage.h"
#include "platform/foundation/AtomicFile.h"
#include "util/Base64.h"

#include <QBuffer>
#include <cmath>

namespace ImagePlus {

namespace {

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may already have put some bytes in the buffer; clearing them keeps "empty" the
    // one sign of failure.
    if (!image.save(&buffer, format, quality)) bytes.clear();
    return bytes;
}

bool writeAtomically(const QByteArray& bytes, const std::string& path) {
    // AtomicFile::write answers with something that tests true on failure, hence the negation.
    return !bytes.isEmpty() && !path.empty() &&
           !AtomicFile::write(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The part of the image that a cover-and-crop fit keeps, in the image's pixels.
QRectF croppedSource(QSizeF image, QSizeF target, int method) {
    // Example: a 400 x 200 image into 100 x 100 has aspect 2 and is scaled to 200 x 100, an
    // overflow of 100 x 0. Centred, 50 of that is skipped; divided by the scale 0.5, the source is
    // 200 x 200 at (100, 0). CropToStart would begin at x = 0, CropToEnd at 200.
    const double aspect = image.width() / image.height();
    const bool wider = target.width() / target.height() >= aspect;
    const QSizeF scaled = wider ? QSizeF(target.width(), std::round(target.width() / aspect))
                                : QSizeF(std::round(aspect * target.height()), target.height());
    const QSizeF overflow = scaled - target;
    const double share = method == CropToCentre ? 0.5 : method == CropToStart ? 0.0 : 1.0;
    // Qt's y grows downward, so the top part starts at 0.
    const QPointF kept(overflow.width() * share, overflow.height() * share);
    // Taken from the side that matches the target exactly, not from the rounded one, so rounding
    // does not distort the scale.
    const double scale = wider ? scaled.width() / image.width() : scaled.height() / image.height();
    return {kept / scale, target / scale};
}

QRectF fittedTarget(QSizeF image, const QRectF& rect) {
    // Example: a 400 x 200 image in a 100 x 100 rectangle at the origin becomes 100 x 50, placed
    // at (0, 25).
    const double aspect = image.width() / image.height();
    const QSizeF size = rect.width() / rect.height() >= aspect
                            ? QSizeF(std::round(aspect * rect.height()), rect.height())
                            : QSizeF(rect.width(), std::round(rect.width() / aspect));
    return {rect.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

} // namespace

QImage imageWithColorSize(const QColor& color, QSize size) {
    if (!color.isValid() || size.isEmpty()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage imageWithBase64(std::string_view text) {
    if (text.empty()) return {};
    const Value::Data data = dataWithBase64EncodedString(text);
    QImage image;
    // Data that cannot be decoded leaves the image null, which is the answer for bad input.
    image.loadFromData(data.data(), int(data.size()));
    return image;
}

std::optional<std::string> imageInBase64(const QImage& image) {
    const QByteArray jpeg = encoded(image, "JPEG", 70);
    if (jpeg.isEmpty()) return std::nullopt;
    return base64EncodingWithLineLength(Value::Data(jpeg.begin(), jpeg.end()), 0);
}

QImage resizedImage(const QImage& image, QSize size) {
    if (image.isNull()) return {};
    // A new QImage holds undefined pixels, so it is filled before drawing; otherwise they would
    // show through transparent parts of the image.
    QImage resized = imageWithColorSize(Qt::transparent, size);
    if (resized.isNull()) return resized;
    QPainter painter(&resized);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), image);
    return resized;
}

QImage imageToFitSizeMethod(const QImage& image, QSize size, int method) {
    QImage fitted = imageWithColorSize(Qt::transparent, size);
    // Only an empty size gives null here: a null image or an unknown method still returns the
    // blank transparent image, unlike resizedImage.
    if (fitted.isNull()) return fitted;
    QPainter painter(&fitted);
    drawInRectOperationFractionMethod(painter, image, QRectF(QPointF(), size),
                                      QPainter::CompositionMode_SourceOver, 1, method);
    return fitted;
}

void drawInRectOperationFractionMethod(QPainter& painter, const QImage& image, const QRectF& rect,
                                       QPainter::CompositionMode operation, double fraction, int method) {
    // Past this check neither height is zero, so the aspect divisions in the helpers are defined,
    // and the method is one of the four known values.
    if (image.isNull() || rect.isEmpty() || method < CropToCentre || method > ScaleToFit) return;
    const QSizeF imageSize = image.size();
    // The caller's painter gets its own composition mode, opacity and hints back at restore().
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(fraction);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (method == ScaleToFit)
        painter.drawImage(fittedTarget(imageSize, rect), image);
    else
        painter.drawImage(rect, image, croppedSource(imageSize, rect.size(), method));
    painter.restore();
}

bool saveAsJpegWithPath(const QImage& image, const std::string& path) {
    return writeAtomically(encoded(image, "JPEG", 80), path);
}

bool saveAsTiffWithPath(const QImage& image, const std::string& path) {
    return writeAtomically(encoded(image, "TIFF"), path);
}

bool saveAsPngWithPath(const QImage& image, const std::string& path) {
    return writeAtomically(pngRepresentation(image), path);
}

QByteArray pngRepresentation(const QImage& image) {
    return encoded(image, "PNG");
}

std::shared_ptr<DYImage> stretchableImageWithLeftCapWidthTopCapHeight(const QImage& image, double leftCap,
                                                                      double topCap) {
    // Each cap is used twice: leftCap 10 and topCap 5 give the insets {5, 10, 5, 10}.
    return stretchableImageWithEdgeInsets(image, {topCap, leftCap, topCap, leftCap});
}

std::shared_ptr<DYImage> stretchableImageWithEdgeInsets(const QImage& image, const DYEdgeInsets& insets) {
    return std::make_shared<DYImage>(image, insets);
}

} // namespace ImagePlus
