/*
 * Turns a file's status into a comparable stamp; the path form asks stat, which follows symbolic
 * links, and yields none on failure.
 */
#include "platform/calendar/FileStamp.h"

std::optional<FileStamp> FileStamp::of(const struct stat* status) {
    if (!status) return std::nullopt;
    return FileStamp{status->st_dev, status->st_ino, status->st_size, status->st_mtim.tv_sec,
                     status->st_mtim.tv_nsec};
}

std::optional<FileStamp> FileStamp::of(const std::string& path) {
    struct stat status {};
    return of(stat(path.c_str(), &status) == 0 ? &status : nullptr);
}
