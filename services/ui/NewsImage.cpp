#include "services/ui/NewsImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// A cut-off JPEG decodes without an error, its missing part grey; a whole one ends after its
// last scan. Each scan of a progressive one is a pass over the whole picture, and a scan takes a
// dozen bytes: a picture of thousands held the main thread for minutes. Encoders write about ten.
bool jpegIsWholeWithFewScans(const QByteArray& data) {
    const QByteArrayView scanStart("\xFF\xDA", 2);
    const qsizetype scan = data.lastIndexOf(scanStart);
    return scan >= 0 && data.indexOf(QByteArrayView("\xFF\xD9", 2), scan) > scan &&
           data.count(scanStart) <= NewsImage::kMaxJpegScans;
}

} // namespace

namespace NewsImage {

QImage decode(const std::optional<std::string>& base64) {
    if (!base64 || base64->empty()) return {};
    QByteArray text = QByteArray::fromStdString(*base64);
    text.replace('\n', QByteArray()).replace('\r', QByteArray());
    const auto bytes = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return {};
    return decodeData(bytes.decoded);
}

QImage decodeData(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoDetectImageFormat(true);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && !(format == "jpeg" && jpegIsWholeWithFewScans(data))) return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return {};
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

QImage fitted(const QImage& image, int side) {
    if (image.width() <= side && image.height() <= side) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace NewsImage
