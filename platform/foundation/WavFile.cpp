/*
 * Works out how long a WAVE file plays from its headers alone. It checks the RIFF/WAVE preamble,
 * then walks the chunks, keeping the byte rate of the format chunk until the data chunk supplies
 * the size to divide by it.
 */
#include "platform/foundation/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

std::uint32_t littleEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

} // namespace

namespace WavFile {

std::optional<double> duration(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[12];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<std::uint32_t> bytesPerSecond;
    unsigned char chunk[8];
    while (file.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        const std::uint32_t size = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (size < sizeof format || !file.read(reinterpret_cast<char*>(format), sizeof format))
                return std::nullopt;
            bytesPerSecond = littleEndian32(format + 8);
            // The 16 bytes read are already behind us: a format chunk of 18 skips 2 more, and an
            // odd size also skips its pad byte.
            file.seekg(size - sizeof format + (size & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format chunk must come first; 176400 bytes at 88200 per second then give 2.0.
            if (!bytesPerSecond || *bytesPerSecond == 0) return std::nullopt;
            return double(size) / *bytesPerSecond;
        } else {
            // Chunks are padded to an even size.
            file.seekg(std::streamoff(size) + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

} // namespace WavFile
