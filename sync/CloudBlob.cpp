#include "sync/CloudBlob.h"

#include <zlib.h>

namespace CloudBlob {

namespace {

constexpr int kGzipWindowBits = 15 + 16; // a 15-bit window with the gzip header
constexpr std::size_t kVersionBytes = 8;
constexpr std::size_t kChunk = 1 << 16;

ZKError blobError(long code, const std::string& message) {
    return ZKError{kErrorDomain, code, message};
}

enum class Pumped { Ended, Failed, TooLarge };

// Runs a z_stream over all of `input`; `step` is deflate or inflate with its flush. Stops once the
// output passes `maxOutput`: a few kilobytes of gzip can inflate to gigabytes.
template <typename Step>
Pumped pump(z_stream& stream, const std::uint8_t* input, std::size_t inputBytes, Value::Data& output,
            Step step, std::size_t maxOutput = SIZE_MAX) {
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(inputBytes);
    for (;;) {
        const std::size_t used = output.size();
        output.resize(used + kChunk);
        stream.next_out = output.data() + used;
        stream.avail_out = kChunk;
        const int result = step();
        output.resize(used + kChunk - stream.avail_out);
        if (output.size() > maxOutput) return Pumped::TooLarge;
        if (result == Z_STREAM_END) return Pumped::Ended;
        if (result != Z_OK && result != Z_BUF_ERROR) return Pumped::Failed;
        // No progress with input left, or input gone before the stream ended: a cut stream.
        if (result == Z_BUF_ERROR && stream.avail_out != 0) return Pumped::Failed;
    }
}

} // namespace

Encoded encode(const Value::Data& archive, std::uint64_t version) {
    z_stream stream{};
    if (archive.size() > UINT32_MAX || deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                                                    kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {{}, blobError(1, "The data could not be compressed")};
    Encoded encoded;
    encoded.blob.reserve(archive.size() / 4 + 64);
    const Pumped pumped = pump(stream, archive.data(), archive.size(), encoded.blob,
                               [&] { return deflate(&stream, Z_FINISH); });
    deflateEnd(&stream);
    if (pumped != Pumped::Ended) return {{}, blobError(1, "The data could not be compressed")};
    for (std::size_t i = 0; i < kVersionBytes; ++i)
        encoded.blob.push_back(static_cast<std::uint8_t>(version >> (8 * i)));
    return encoded;
}

Decoded decode(const Value::Data& blob, std::size_t maxArchiveBytes) {
    if (blob.size() < kVersionBytes) return {{}, 0, blobError(2, "The cloud copy is too short")};
    Decoded decoded;
    for (std::size_t i = 0; i < kVersionBytes; ++i)
        decoded.version |= std::uint64_t(blob[blob.size() - kVersionBytes + i]) << (8 * i);
    const std::size_t compressedBytes = blob.size() - kVersionBytes;
    z_stream stream{};
    if (compressedBytes > UINT32_MAX || inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        return {{}, 0, blobError(3, "The cloud copy cannot be decompressed")};
    Pumped pumped = pump(
        stream, blob.data(), compressedBytes, decoded.archive, [&] { return inflate(&stream, Z_NO_FLUSH); },
        maxArchiveBytes);
    // Bytes after the stream (another gzip member, garbage) would be dropped unread.
    if (pumped == Pumped::Ended && stream.avail_in != 0) pumped = Pumped::Failed;
    inflateEnd(&stream);
    if (pumped == Pumped::TooLarge) return {{}, 0, blobError(4, "The cloud copy is too large")};
    if (pumped != Pumped::Ended) return {{}, 0, blobError(3, "The cloud copy cannot be decompressed")};
    return decoded;
}

} // namespace CloudBlob
