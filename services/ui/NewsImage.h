#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>

// A news item's picture from its Base64 text, or an other-apps icon. Both are outside data, so
// only PNG and JPEG are read, at most 4096 pixels a side and within the reader's allocation limit; anything else (not
// Base64, another format, a header promising too much, a broken body, a JPEG of more than
// kMaxJpegScans scans) gives a null image.
namespace NewsImage {

inline constexpr int kMaxSide = 4096;
inline constexpr int kAllocationLimitMB = 64;
inline constexpr int kMaxJpegScans = 64;

QImage decode(const std::optional<std::string>& base64);
// The same checks on a picture's bytes.
QImage decodeData(const QByteArray& data);
// The picture scaled down, keeping its shape, to fit `side` pixels square; a smaller one as it is.
// A view keeps this, not a picture of up to 64 MB for an icon.
QImage fitted(const QImage& image, int side);

} // namespace NewsImage
