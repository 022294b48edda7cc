#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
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

// Parses binary or XML property-list bytes; an error for anything malformed.
struct ParseResult {
    std::optional<Value> value;
    std::optional<ZKError> error;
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
};
ReadResult readFile(const std::string& path, std::size_t limit = kMaxFileBytes);
// The file's bytes alone, for readers of their own: an empty result when they were read, else the
// missing or unreadable file as readFile reports it.
ReadResult readFileBytes(const std::string& path, std::string& bytes, std::size_t limit = kMaxFileBytes);
// Replaces the file atomically (AtomicFile); on failure the old file is left whole and the error
// says why.
std::optional<ZKError> writeBinaryFile(const std::string& path, const Value& value);

} // namespace PropertyList
