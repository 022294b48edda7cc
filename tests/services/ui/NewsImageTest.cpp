#include "services/ui/NewsImage.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage sample() {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xC0));
    return image;
}

// A PNG whose header promises 30000 × 30000 pixels, with correct checksums.
QByteArray hugePngHeader() {
    QByteArray chunk("IHDR");
    char fields[13] = {};
    qToBigEndian<quint32>(30000, fields);
    qToBigEndian<quint32>(30000, fields + 4);
    fields[8] = 8; // bit depth
    fields[9] = 6; // RGBA
    chunk.append(fields, sizeof fields);
    char length[4], crc[4];
    qToBigEndian<quint32>(13, length);
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))), crc);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(length, 4) + chunk + QByteArray(crc, 4);
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

TEST(NewsImageTest, OnlyWholePngAndJpegWithinTheCapsDecode) {
    const QByteArray png = encoded(sample(), "PNG");
    const QByteArray jpeg = encoded(sample(), "JPEG");
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>";
    const struct {
        const char* name;
        std::optional<std::string> text;
        bool decodes;
    } cases[] = {
        {"png", base64(png), true},
        {"jpeg", base64(jpeg), true},
        {"png with line breaks", base64(png.left(30)) + "\n" + base64(png.mid(30)), true},
        {"no image", std::nullopt, false},
        {"empty", "", false},
        {"not base64", "this is not *base64*!", false},
        {"garbage", base64(QByteArray(300, '\x5A')), false},
        {"30000 x 30000 png header", base64(hugePngHeader()), false},
        {"truncated jpeg", base64(jpeg.left(jpeg.size() * 2 / 3)), false},
        {"truncated png", base64(png.left(png.size() / 2)), false},
        {"svg", base64(svg), false},
        {"bmp", base64(encoded(sample(), "BMP")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = NewsImage::decode(c.text);
        EXPECT_EQ(!image.isNull(), c.decodes);
        if (c.decodes) EXPECT_EQ(image.size(), QSize(24, 16));
    }
}

} // namespace
