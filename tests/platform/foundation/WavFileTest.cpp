/*
 * Builds small WAVE images in memory, writes them to a temporary folder and checks the duration
 * read back. Well-formed files give data size over byte rate; a zero rate, a broken file or a
 * missing one gives nullopt.
 */
#include "platform/foundation/WavFile.h"

#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Little-endian, as RIFF requires: 8000 is 0x1F40 and comes out as 40 1F 00 00.
void put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

// A RIFF WAVE file: 16-bit mono at `rate` with `dataBytes` of silence, an odd-sized chunk of another
// kind before the data when `extraChunk`.
std::string wave(std::uint32_t rate, std::uint32_t dataBytes, bool extraChunk) {
    std::string body = "WAVEfmt ";
    put32(body, 16);
    body += std::string("\x01\x00\x01\x00", 4);
    put32(body, rate);
    put32(body, rate * 2);
    body += std::string("\x02\x00\x10\x00", 4);
    if (extraChunk) {
        body += "LIST";
        // The size says 3 though 4 bytes follow, because RIFF pads odd chunks to an even length; a
        // reader that skips only 3 misses the data chunk.
        put32(body, 3);
        body += std::string("abc\0", 4);
    }
    body += "data";
    put32(body, dataBytes);
    body += std::string(dataBytes, '\0');
    std::string file = "RIFF";
    put32(file, std::uint32_t(body.size()));
    return file + body;
}

TEST(WavFile, DurationIsTheDataOverTheByteRate) {
    TemporaryFolder folder;
    const struct {
        std::string bytes;
        std::optional<double> duration;
    } cases[] = {
        {wave(8000, 8000, false), 0.5},       {wave(8000, 4000, true), 0.25},
        {wave(0, 100, false), std::nullopt},  {"RIFF\0\0\0\0WAVEdata", std::nullopt},
        {"not a sound at all", std::nullopt}, {wave(8000, 8000, false).substr(0, 30), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string path = folder.path() + "/sound.wav";
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before duration reads them.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(WavFile::duration(path), c.duration) << c.bytes.size();
    }
    EXPECT_EQ(WavFile::duration(folder.path() + "/missing.wav"), std::nullopt);
}

} // namespace
