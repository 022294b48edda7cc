/*
 * Checks the blob format that CloudBlob writes and reads: one gzip stream holding the archive,
 * followed by an 8-byte little-endian version. Round trips, hand-damaged blobs and an exchange
 * with Python's gzip and struct modules cover both directions. A last test sets the limit on how
 * far a blob may inflate.
 */
#include "sync/CloudBlob.h"
#include "tests/sync/cloud/CloudDevice.h"

#include <gtest/gtest.h>
#include <random>

namespace {

Value::Data bytes(const std::string& text) {
    return Value::Data(text.begin(), text.end());
}

// The fixed seed gives the same bytes on each run. Random data hardly compresses, so the encoded
// stream stays about as large as the archive.
Value::Data randomBytes(std::size_t count) {
    std::mt19937_64 random(7);
    Value::Data data(count);
    for (auto& byte : data)
        byte = std::uint8_t(random());
    return data;
}

} // namespace

TEST(CloudBlobTest, ArchiveAndVersionComeBackWithTheVersionLittleEndianAtTheEnd) {
    // An empty archive, a short one and one of 3 MiB (3 << 20 bytes).
    const std::vector<Value::Data> archives = {{}, bytes("bplist00 small"), randomBytes(3 << 20)};
    for (const Value::Data& archive : archives)
        for (std::uint64_t version : {std::uint64_t(0), std::uint64_t(0x0102030405060708), ~std::uint64_t(0)}) {
            SCOPED_TRACE(testing::Message() << archive.size() << " bytes, version " << version);
            CloudBlob::Encoded encoded = CloudBlob::encode(archive, version);
            ASSERT_FALSE(encoded.error);
            // The smallest gzip frame is a 10-byte header plus an 8-byte trailer; the version adds
            // 8 more.
            ASSERT_GE(encoded.blob.size(), 18u + 8u);
            EXPECT_EQ(encoded.blob[0], 0x1f); // gzip magic
            EXPECT_EQ(encoded.blob[1], 0x8b);
            // For 0x0102030405060708 the last eight bytes are 08 07 06 05 04 03 02 01.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(encoded.blob[encoded.blob.size() - 8 + i], std::uint8_t(version >> (8 * i)));
            CloudBlob::Decoded decoded = CloudBlob::decode(encoded.blob);
            ASSERT_FALSE(decoded.error) << decoded.error->message;
            EXPECT_EQ(decoded.version, version);
            EXPECT_TRUE(decoded.archive == archive);
        }
}

TEST(CloudBlobTest, BlobsThatDoNotDecodeGiveAnError) {
    Value::Data good = CloudBlob::encode(bytes(std::string(1000, 'x')), 3).blob;
    Value::Data corrupt = good;
    // A gzip header without optional fields takes 10 bytes, so both flips land behind it and the
    // magic bytes stay valid.
    corrupt[12] ^= 0xff;
    corrupt[20] ^= 0xff;
    // Keeps 15 bytes of the stream and appends the intact version, so the fault lies in the
    // unfinished stream and not in the length of the tail.
    Value::Data cut(good.begin(), good.begin() + 15);
    cut.insert(cut.end(), good.end() - 8, good.end());
    // Bytes between the stream and the version were dropped unread: a second gzip member, garbage.
    const Value::Data stream(good.begin(), good.end() - 8);
    Value::Data twoMembers = stream;
    twoMembers.insert(twoMembers.end(), good.begin(), good.end());
    Value::Data garbage = stream;
    garbage.push_back(0);
    garbage.insert(garbage.end(), good.end() - 8, good.end());
    const struct {
        const char* name;
        Value::Data blob;
    } cases[] = {{"empty", {}},
                 {"7 bytes", Value::Data(7, 0)},
                 {"only a version", Value::Data(8, 0)},
                 {"not gzip", bytes("plain text, not compressed at all")},
                 {"corrupt gzip", corrupt},
                 {"cut gzip", cut},
                 {"two gzip members", twoMembers},
                 {"garbage after the stream", garbage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloudBlob::Decoded decoded = CloudBlob::decode(c.blob);
        ASSERT_TRUE(decoded.error);
        EXPECT_EQ(decoded.error->domain, CloudBlob::kErrorDomain);
    }
}

TEST(CloudBlobTest, PythonsGzipReadsOurStreamAndWeReadPythonsBlob) {
    const std::string archive = "bplist00 \x01\x02 archive of a tree " + std::string(500, 'k');
    const Value::Data ours = CloudBlob::encode(bytes(archive), 42).blob;
    // The blob travels as hex because a command-line argument cannot carry zero bytes. Python
    // prints the unpacked archive and the version, here ending in " 42".
    EXPECT_EQ(runPython("import gzip, struct, sys\n"
                        "blob = bytes.fromhex(sys.argv[1])\n"
                        "print(gzip.decompress(blob[:-8]).hex(), struct.unpack('<Q', blob[-8:])[0])",
                        {toHex(std::string_view(reinterpret_cast<const char*>(ours.data()), ours.size()))}),
              toHex(archive) + " 42");

    CloudBlob::Decoded theirs = CloudBlob::decode(pythonBlob(bytes(archive), 0x1122334455667788));
    ASSERT_FALSE(theirs.error);
    EXPECT_EQ(theirs.version, 0x1122334455667788u);
    EXPECT_TRUE(theirs.archive == bytes(archive));
}

// A few kilobytes that inflate past the cap stop there with an error, not at the end of memory.
TEST(CloudBlobTest, ArchiveIsInflatedOnlyUpToTheCap) {
    constexpr std::size_t kCap = 1 << 20;
    // An archive of exactly the cap, 1 MiB, still decodes, so the limit is inclusive.
    const Value::Data atCap = CloudBlob::encode(Value::Data(kCap, 0), 1).blob;
    const Value::Data bomb = CloudBlob::encode(Value::Data(16 * kCap, 0), 1).blob;
    // 16 MiB of zeros shrink to under 100 KiB, so the size of the blob says little about the size
    // of its archive.
    ASSERT_LT(bomb.size(), 100u << 10);
    EXPECT_FALSE(CloudBlob::decode(atCap, kCap).error);
    CloudBlob::Decoded decoded = CloudBlob::decode(bomb, kCap);
    ASSERT_TRUE(decoded.error);
    EXPECT_EQ(decoded.error->code, 4);
    EXPECT_TRUE(decoded.archive.empty());
    // The same blob decodes under the default cap, which shows that the error above came from the
    // cap passed in.
    EXPECT_FALSE(CloudBlob::decode(bomb).error);
}
