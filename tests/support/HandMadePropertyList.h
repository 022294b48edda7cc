#pragma once

#include "platform/foundation/BinaryPropertyListEncoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Binary property lists made byte by byte, or by our writer as it would not store them, for files
// no writer of ours would make.

inline std::string bigEndian(std::uint64_t value, unsigned size) {
    std::string out;
    for (unsigned i = 0; i < size; ++i)
        out.push_back(char(value >> (8 * (size - 1 - i))));
    return out;
}

// A binary property list made by hand from raw objects whose references are `refSize` bytes wide.
inline std::string handMade(const std::vector<std::string>& objects, unsigned refSize = 1,
                            std::uint64_t top = 0) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects)
        offsets.push_back(out.size()), out += object;
    std::uint64_t tableOffset = out.size();
    unsigned offsetSize = tableOffset < 256 ? 1 : tableOffset < 65536 ? 2 : 4;
    for (std::uint64_t offset : offsets)
        out += bigEndian(offset, offsetSize);
    out += std::string(6, '\0') + char(offsetSize) + char(refSize);
    return out + bigEndian(objects.size(), 8) + bigEndian(top, 8) + bigEndian(tableOffset, 8);
}

// A data (marker 0x40) or ASCII text (0x50) object of `bytes` copies of 'x'.
inline std::string longObject(std::uint8_t marker, std::size_t bytes) {
    return std::string(1, char(marker | 0x0F)) + "\x12" + bigEndian(bytes, 4) + std::string(bytes, 'x');
}

// A dictionary whose keys "k0", "k1", ... (fewer than 250) all refer to the one object `value`: a
// few bytes on disk per key, and a copy of the whole value for each to a reader that copies.
inline std::string keysReferringToOneObject(std::size_t keys, const std::string& value) {
    std::string dictionary = "\xDF\x10" + bigEndian(keys, 1);
    for (std::size_t i = 0; i < keys; ++i)
        dictionary += char(1 + i);
    dictionary += std::string(keys, char(1 + keys));
    std::vector<std::string> objects{dictionary};
    for (std::size_t i = 0; i < keys; ++i) {
        const std::string key = "k" + std::to_string(i);
        objects.push_back(char(0x50 | key.size()) + key);
    }
    objects.push_back(value);
    return handMade(objects);
}

// While it lives, our writer stores every repeated text once, as another program's may: for files
// whose copies of one text cost a reader more than its bound allows.
struct EveryRepeatStoredOnce {
    EveryRepeatStoredOnce() { PropertyList::storeEveryRepeatOnceForTesting(true); }
    ~EveryRepeatStoredOnce() { PropertyList::storeEveryRepeatOnceForTesting(false); }
    EveryRepeatStoredOnce(const EveryRepeatStoredOnce&) = delete;
    EveryRepeatStoredOnce& operator=(const EveryRepeatStoredOnce&) = delete;
};
