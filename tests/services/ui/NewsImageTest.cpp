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

// A grey progressive JPEG, 1024 pixels a side, whose one refining scan comes `scans` times: each
// costs a pass over every block, so a feed's 1.5 MB of them held the main thread for minutes.
QByteArray progressiveJpeg(int scans) {
    const auto segment = [](char marker, const QByteArray& payload) {
        char length[2];
        qToBigEndian<quint16>(quint16(payload.size() + 2), length);
        return QByteArray("\xFF", 1) + marker + QByteArray(length, 2) + payload;
    };
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0'); // one code of length 1: "0"
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\x01'));
    jpeg += segment('\xC2', QByteArray("\x08\x04\x00\x04\x00\x01\x01\x11\x00", 9));
    jpeg += segment('\xC4', QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00'));   // DC: no difference
    jpeg += segment('\xC4', QByteArray(1, '\x10') + oneCode + QByteArray(1, '\xE0'));   // AC: a run of ends
    // DC scan: one "0" per block (16384 blocks).
    jpeg += segment('\xDA', QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + QByteArray(2048, '\0');
    // AC scan: one run of 16384 block ends ("0" then 14 zero bits), padded with ones.
    const QByteArray refine = segment('\xDA', QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + QByteArray("\x00\x01", 2);
    for (int scan = 0; scan < scans; ++scan) jpeg += refine;
    return jpeg + QByteArray("\xFF\xD9", 2);
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

TEST(NewsImageTest, OnlyWholePngAndJpegWithinTheCapsDecode) {
    const QByteArray png = encoded(sample(), "PNG");
    const QByteArray jpeg = encoded(sample(), "JPEG");
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>";
    const struct {
        const char* name;
        std::optional<std::string> text;
        QSize size; // none: no picture
    } cases[] = {
        {"png", base64(png), {24, 16}},
        {"jpeg", base64(jpeg), {24, 16}},
        {"png with line breaks", base64(png.left(30)) + "\n" + base64(png.mid(30)), {24, 16}},
        {"no image", std::nullopt, {}},
        {"empty", "", {}},
        {"not base64", "this is not *base64*!", {}},
        {"garbage", base64(QByteArray(300, '\x5A')), {}},
        {"30000 x 30000 png header", base64(hugePngHeader()), {}},
        {"truncated jpeg", base64(jpeg.left(jpeg.size() * 2 / 3)), {}},
        {"truncated png", base64(png.left(png.size() / 2)), {}},
        {"progressive jpeg, 3 scans", base64(progressiveJpeg(3)), {1024, 1024}},
        {"progressive jpeg, 1000 scans", base64(progressiveJpeg(1000)), {}},
        {"svg", base64(svg), {}},
        {"bmp", base64(encoded(sample(), "BMP")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = NewsImage::decode(c.text);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size);
    }
}

} // namespace
