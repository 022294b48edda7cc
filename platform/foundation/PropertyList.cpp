#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList_p.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

ZKError fileError(const std::string& path, int errnum) {
    return ZKError{"File", errnum, "Could not read " + path + ": " + std::strerror(errnum)};
}

// Answered by readWhole for a path that is no regular file.
constexpr int kNotRegular = -1;

// The whole file, or the errno of the failure. Only a regular file is read: opening does not wait
// (a FIFO would block until a writer came); a folder answers EISDIR, anything else kNotRegular.
int readWhole(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat info;
    const int status = fstat(fd, &info) != 0   ? errno
                       : S_ISREG(info.st_mode) ? 0
                       : S_ISDIR(info.st_mode) ? EISDIR
                                               : kNotRegular;
    if (status != 0) {
        ::close(fd);
        return status;
    }
    if (info.st_size > 0) bytes.reserve(std::size_t(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int result = n < 0 ? errno : 0;
            ::close(fd);
            return result;
        }
        bytes.append(buffer, std::size_t(n));
    }
}

} // namespace

ParseResult parse(std::string_view bytes) {
    try {
        if (bytes.starts_with("bplist")) {
            if (!bytes.starts_with("bplist00"))
                return {{}, error(Malformed, "Unsupported binary property-list version")};
            return {detail::parseBinary(bytes), {}};
        }
        std::string_view text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
        std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || text[start] != '<')
            return {{}, error(Malformed, bytes.empty() ? "Empty property list" : "Not a property list")};
        return {detail::parseXml(bytes), {}};
    } catch (const detail::Failure& failure) {
        return {{}, error(failure.code, "Malformed property list: " + failure.message)};
    }
}

EncodeResult encodeBinary(const Value& value) {
    try {
        return {detail::encodeBinary(value), {}};
    } catch (const detail::Failure& failure) {
        return {{}, error(failure.code, "Cannot store as a property list: " + failure.message)};
    }
}

ReadResult readFile(const std::string& path) {
    std::string bytes;
    if (int errnum = readWhole(path, bytes)) {
        if (errnum == ENOENT) return {{}, {}, true};
        if (errnum == kNotRegular)
            return {{}, ZKError{"File", EINVAL, "Could not read " + path + ": not a regular file"}};
        return {{}, fileError(path, errnum)};
    }
    ParseResult parsed = parse(bytes);
    if (parsed.error) parsed.error->message = path + ": " + parsed.error->message;
    return {std::move(parsed.value), std::move(parsed.error)};
}

std::optional<ZKError> writeBinaryFile(const std::string& path, const Value& value) {
    EncodeResult encoded = encodeBinary(value);
    if (encoded.error) return encoded.error;
    return AtomicFile::write(path, encoded.bytes);
}

} // namespace PropertyList
