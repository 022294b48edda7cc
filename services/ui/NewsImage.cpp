#include "services/ui/NewsImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// A cut-off JPEG decodes without an error, its missing part grey; a whole one ends after its
// last scan.
bool jpegIsWhole(const QByteArray& data) {
    const qsizetype scan = data.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    return scan >= 0 && data.indexOf(QByteArrayView("\xFF\xD9", 2), scan) > scan;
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
    if (format != "png" && !(format == "jpeg" && jpegIsWhole(data))) return {};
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
