#pragma once

#include <cstddef>
#include <string>

// A regular file opened for reading. Only a path that is a regular file is opened at all (a FIFO
// or a device could block the open or act on it), and neither opening nor reading ever waits: the
// descriptor stays non-blocking, so a read that would wait fails with EAGAIN. Every file we read
// from outside (property lists, uploads) is opened through here.
class RegularFile {
  public:
    // The error of a path that exists but is neither a regular file nor a folder.
    static constexpr int kNotRegular = -1;

    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // 0 when open; otherwise the errno of the failure, EISDIR for a folder, kNotRegular for
    // anything else that is no regular file.
    int error() const { return error_; }
    int descriptor() const { return fd_; }
    // The size when it was opened.
    std::size_t size() const { return size_; }
    // Hands the descriptor over to the caller, who closes it.
    int release();

    // Reads the whole file into `bytes`: 0, an error as above, or EFBIG for a file holding more
    // than `limit` bytes (nothing is reserved or read beyond it).
    static int readWhole(const std::string& path, std::string& bytes, std::size_t limit);

  private:
    int fd_ = -1;
    int error_ = 0;
    std::size_t size_ = 0;
};
