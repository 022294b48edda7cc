#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// 0 for a regular file; otherwise the error RegularFile gives for that kind of file.
int kindError(const struct stat& info) {
    return S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : RegularFile::kNotRegular;
}

} // namespace

RegularFile::RegularFile(const std::string& path) {
    // Looked at before it is opened: opening a device or a FIFO can act on its own (a rewound tape,
    // a modem's lines), so only what is a regular file now is opened, and checked again once open.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error_ = errno;
        return;
    }
    if ((error_ = kindError(info)) != 0) return;
    // Left non-blocking: a file that is regular but whose reads can wait (some user-space and
    // network file systems) fails such a read with EAGAIN instead of holding the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    error_ = ::fstat(fd, &info) != 0 ? errno : kindError(info);
    if (error_ != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = std::size_t(info.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

int RegularFile::release() {
    return std::exchange(fd_, -1);
}

int RegularFile::readWhole(const std::string& path, std::string& bytes, std::size_t limit) {
    RegularFile file(path);
    if (file.error()) return file.error();
    if (file.size() > limit) return EFBIG;
    bytes.reserve(file.size());
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.descriptor(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (bytes.size() + std::size_t(n) > limit) return EFBIG; // it grew while we read
        bytes.append(buffer, std::size_t(n));
    }
}
