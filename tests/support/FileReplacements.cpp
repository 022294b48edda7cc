/*
 * Watches the file's folder through inotify and counts the renames that end on the file's name.
 * The watch is set in the constructor, so replacements made before it are not seen, and take
 * drains the queued reports, so each is counted once.
 */
#include "tests/support/FileReplacements.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

FileReplacements::FileReplacements(const std::string& path)
    : name_(std::filesystem::path(path).filename().string()),
      fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    // The folder is watched, not the file, because a watch follows the inode and a rename puts a
    // new one under the name.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The moves away from the temporaries' own names keep the kernel from merging successive
    // replacements of the file into one report.
    if (fd_ >= 0) {
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0) << std::strerror(errno);
    }
}

FileReplacements::~FileReplacements() {
    if (fd_ >= 0) close(fd_);
}

int FileReplacements::take() {
    int count = 0;
    alignas(inotify_event) char events[16384];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue ends the loop with an error instead of
        // waiting.
        const ssize_t got = fd_ < 0 ? -1 : read(fd_, events, sizeof events);
        if (got <= 0) return count;
        for (const char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "reports were lost";
            if ((event->mask & IN_MOVED_TO) && event->len > 0 && name_ == event->name) ++count;
            // Records vary in length: a fixed header, then len bytes of name including its null
            // padding.
            at += sizeof(inotify_event) + event->len;
        }
    }
}
