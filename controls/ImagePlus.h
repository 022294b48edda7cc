#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class DYImage;
struct DYEdgeInsets;

// Helpers over QImage: images from a colour or Base64 text, resizing and fitting into a size, and
// JPEG, TIFF and PNG files. A null QImage stands for "no image". Nothing in the application calls
// them; they belong to the shared helpers.
namespace ImagePlus {

// How an image fills a rectangle of another shape.
enum FitMethod : int {
    CropToCentre = 0, // covers the rectangle; the overflow is cut evenly from both sides
    CropToStart = 1,  // covers it, keeping the top part (or the left part)
    CropToEnd = 2,    // covers it, keeping the bottom part (or the right part)
    ScaleToFit = 3,   // whole, centred, as large as fits
};

// An image of the size filled with the colour; null for an invalid colour or an empty size.
QImage imageWithColorSize(const QColor& color, QSize size);
// The image the Base64 text holds (decoded leniently); null for empty text or what is no image.
QImage imageWithBase64(std::string_view text);
// The image as JPEG (quality 70) in Base64 without line breaks; none for a null image.
std::optional<std::string> imageInBase64(const QImage& image);

// The image drawn smoothly into a new one of the size; null for a null image or an empty size.
QImage resizedImage(const QImage& image, QSize size);
// A new transparent image of the size into which drawInRectOperationFractionMethod draws the
// image over the whole area (source-over, fully opaque).
QImage imageToFitSizeMethod(const QImage& image, QSize size, int method);
inline QImage imageCroppedToFitSize(const QImage& image, QSize size) {
    return imageToFitSizeMethod(image, size, CropToCentre);
}
inline QImage imageScaledToFitSize(const QImage& image, QSize size) {
    return imageToFitSizeMethod(image, size, ScaleToFit);
}
// Draws the image into the rectangle (Qt coordinates) by the fit method, smoothly, with that
// composition mode and opacity. A method outside 0..3, a null image or an empty rectangle draws
// nothing.
void drawInRectOperationFractionMethod(QPainter& painter, const QImage& image, const QRectF& rect,
                                       QPainter::CompositionMode operation, double fraction, int method);

// Each replaces the file atomically and answers whether it was written; a null image, an empty
// path or an image the format cannot encode writes nothing and answers false.
bool saveAsJpegWithPath(const QImage& image, const std::string& path); // quality 80
bool saveAsTiffWithPath(const QImage& image, const std::string& path);
bool saveAsPngWithPath(const QImage& image, const std::string& path);
// The image as PNG; empty for a null image.
QByteArray pngRepresentation(const QImage& image);

// The image as a nine-part stretchable image.
std::shared_ptr<DYImage> stretchableImageWithLeftCapWidthTopCapHeight(const QImage& image, double leftCap,
                                                                      double topCap);
std::shared_ptr<DYImage> stretchableImageWithEdgeInsets(const QImage& image, const DYEdgeInsets& insets);

} // namespace ImagePlus
