/*
 * Picks the codec for property-list bytes from how they begin and turns the Failure a codec throws
 * into a returned ZKError. File reads load the bytes whole before parsing them, and put the path
 * in front of a parse error. Writes run the other way: the value is encoded completely in memory,
 * and AtomicFile gets the path only once that has succeeded.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BinaryPropertyListDecoder.h"
#include "platform/foundation/PropertyList_p.h"
#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <cstring>

namespace PropertyList {

namespace detail {

void fail(std::string message) {
    throw Failure{Malformed, std::move(message)};
}

} // namespace detail

namespace {

ZKError error(long code, std::string message) {
    return ZKError{kErrorDomain, code, std::move(message)};
}

ZKError malformed(const detail::Failure& failure) {
    return error(failure.code, "Malformed property list: " + failure.message);
}

std::optional<ZKError> unsupportedBinaryVersion(std::string_view bytes) {
    if (bytes.starts_with("bplist00")) return std::nullopt;
    return error(Malformed, "Unsupported binary property-list version");
}

ZKError fileError(const std::string& path, int errnum) {
    return ZKError{"File", errnum, "Could not read " + path + ": " + std::strerror(errnum)};
}

} // namespace

ZKError beyondBudget() {
    return malformed(detail::Failure{Malformed, detail::kBeyondBudget});
}

ParseResult parse(std::string_view bytes) {
    ParseResult result;
    try {
        // Tests six characters, not all eight, so that "bplist15" is reported as an unsupported
        // version and not as something other than a property list.
        if (bytes.starts_with("bplist")) {
            if (auto unsupported = unsupportedBinaryVersion(bytes)) return {{}, std::move(unsupported)};
            result.value = detail::parseBinary(bytes, result.spare);
            return result;
        }
        // The byte order mark and leading blanks are skipped only to find the first real
        // character; a '<' there means XML.
        std::string_view text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
        std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || text[start] != '<')
            return {{}, error(Malformed, bytes.empty() ? "Empty property list" : "Not a property list")};
        // Takes the original `bytes`, not `text`, so parseXml meets the byte order mark and blanks
        // itself.
        result.value = detail::parseXml(bytes, result.spare);
        return result;
    } catch (const detail::Failure& failure) {
        return {{}, malformed(failure)};
    }
}

// A Failure thrown while `read` runs comes back as the error; by then `read` may have stored part
// of its results, so the caller must discard them.
std::optional<ZKError> decodeBinaryWith(std::string_view bytes, const std::function<void(BinaryDecoder&)>& read) {
    if (auto unsupported = unsupportedBinaryVersion(bytes)) return unsupported;
    try {
        BinaryDecoder decoder(bytes);
        read(decoder);
        // Reached only when `read` finished without a Failure.
        decoder.logLoneSurrogates();
        return std::nullopt;
    } catch (const detail::Failure& failure) {
        return malformed(failure);
    }
}

ReadResult readFileBytes(const std::string& path, std::string& bytes, std::size_t limit) {
    if (int errnum = RegularFile::readWhole(path, bytes, limit)) {
        if (errnum == ENOENT) return {{}, {}, true};
        // kNotRegular is -1, not an errno that strerror could describe, so it gets EINVAL and its
        // own words.
        if (errnum == RegularFile::kNotRegular)
            return {{}, ZKError{"File", EINVAL, "Could not read " + path + ": not a regular file"}};
        if (errnum == EFBIG)
            return {{},
                    error(Malformed, path + ": larger than any property list we read (" +
                                         std::to_string(limit) + " bytes)")};
        return {{}, fileError(path, errnum)};
    }
    return {};
}

ReadResult readFile(const std::string& path, std::size_t limit) {
    std::string bytes;
    if (ReadResult unread = readFileBytes(path, bytes, limit); unread.error || unread.missing) return unread;
    ParseResult parsed = parse(bytes);
    if (parsed.error) parsed.error->message = path + ": " + parsed.error->message;
    return {std::move(parsed.value), std::move(parsed.error), false, parsed.spare};
}

std::optional<ZKError> writeBinaryFile(const std::string& path, const Value& value) {
    EncodeResult encoded = encodeBinary(value);
    // Returning here leaves the file at `path` untouched when the value cannot be stored.
    if (encoded.error) return encoded.error;
    return AtomicFile::write(path, encoded.bytes);
}

} // namespace PropertyList
