#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstdint>
#include <optional>

// The cloud copy of the data tree: the gzip stream of the tree's archive followed by the data
// version, 8 bytes little-endian (cloud-blob-format.md).
namespace CloudBlob {

constexpr const char* kErrorDomain = "CloudBlob";

struct Encoded {
    Value::Data blob;
    std::optional<ZKError> error; // a compression failure; then no blob
};
Encoded encode(const Value::Data& archive, std::uint64_t version);

// Far above any real tree (a design-scale one archives to about 35 MB).
constexpr std::size_t kMaxArchiveBytes = std::size_t(256) << 20;
// A blob larger than this is refused before it is read: gzip never grows the largest archive by more.
constexpr std::size_t kMaxBlobBytes = kMaxArchiveBytes + (std::size_t(1) << 20);

struct Decoded {
    Value::Data archive;
    std::uint64_t version = 0;
    std::optional<ZKError> error; // too short for the version, no single sound gzip stream, or too large
};
Decoded decode(const Value::Data& blob, std::size_t maxArchiveBytes = kMaxArchiveBytes);

} // namespace CloudBlob
