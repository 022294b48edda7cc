#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

RegularFile::RegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    error_ = ::fstat(fd, &info) != 0 ? errno
             : S_ISREG(info.st_mode) ? 0
             : S_ISDIR(info.st_mode) ? EISDIR
                                     : kNotRegular;
    // Reads of a regular file never wait; the flag only mattered for opening.
    if (error_ == 0 && ::fcntl(fd, F_SETFL, O_RDONLY) != 0) error_ = errno;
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
