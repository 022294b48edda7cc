#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Property lists: binary (bplist00) read and write, XML read. Objects (tree items) cannot be
// stored; a value holding one fails to encode. The format we write and the reader's limits are
// described in property-lists.md.
namespace PropertyList {

// Errors of this module use this domain; failures of the file system use "File" with errno as code.
inline constexpr const char* kErrorDomain = "PropertyList";
enum ErrorCode : long {
    Malformed = 1,  // bytes that are not a property list we can read
    Unstorable = 2, // a value a property list cannot hold
};

// What a reader may build from property-list bytes: 16 bytes for each byte read and 64 MiB. Every
// value counts at each reference to it (its place in its container, a container's own allocation,
// text and data bytes), and so does what a caller builds from the values (tree items). A few bytes
// may refer to one value millions of times: past the bound they count as malformed.
class Budget {
  public:
    static constexpr std::uint64_t kPerInputByte = 16;
    static constexpr std::uint64_t kAllowance = std::uint64_t(64) << 20;
    // What a value takes in its container, keys included, and a container's shared allocation.
    static constexpr std::uint64_t kSlotBytes = sizeof(Value);
    static constexpr std::uint64_t kContainerBytes = 48;

    Budget() = default; // nothing left
    explicit Budget(std::uint64_t inputBytes) : left_(kPerInputByte * inputBytes + kAllowance) {}
    // Takes `bytes` from what is left; false, taking nothing, when less is left.
    bool spend(std::uint64_t bytes) {
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }
    std::uint64_t left() const { return left_; }

  private:
    std::uint64_t left_ = 0;
};
// The error of bytes that would build more than their budget allows, as parse reports it.
ZKError beyondBudget();

// Parses binary or XML property-list bytes; an error for anything malformed. `spare` is what is left
// of the bytes' budget once the value is built, for a caller that builds more from it.
struct ParseResult {
    std::optional<Value> value;
    std::optional<ZKError> error;
    Budget spare = {};
};
ParseResult parse(std::string_view bytes);

// Encodes as a binary property list; an error when the value holds something unstorable.
struct EncodeResult {
    std::string bytes;
    std::optional<ZKError> error;
};
EncodeResult encodeBinary(const Value& value);

// The largest file readFile reads unless told otherwise, far above any real one (a design-scale
// tree is about 35 MB); a larger file is damaged, never read or reserved for.
inline constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

// File forms. A missing file and an unreadable one are told apart by `missing`: a missing file has
// no error; an unreadable one has an error in the "File" domain, a damaged one (also one over
// `limit` bytes) in kErrorDomain.
struct ReadResult {
    std::optional<Value> value;
    std::optional<ZKError> error;
    bool missing = false;
    Budget spare = {}; // as parse answers it
};
ReadResult readFile(const std::string& path, std::size_t limit = kMaxFileBytes);
// The file's bytes alone, for readers of their own: an empty result when they were read, else the
// missing or unreadable file as readFile reports it.
ReadResult readFileBytes(const std::string& path, std::string& bytes, std::size_t limit = kMaxFileBytes);
// Replaces the file atomically (AtomicFile); on failure the old file is left whole and the error
// says why.
std::optional<ZKError> writeBinaryFile(const std::string& path, const Value& value);

} // namespace PropertyList
