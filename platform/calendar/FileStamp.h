#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

// What another program's write of a file changes.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t seconds;
    long nanoseconds;

    bool operator==(const FileStamp&) const = default;
    // None for no status, or a path that is not there.
    static std::optional<FileStamp> of(const struct stat* status);
    static std::optional<FileStamp> of(const std::string& path);
};
