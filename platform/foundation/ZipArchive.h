#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Unpacking of zip archives.
namespace ZipArchive {

struct Unpacked {
    bool opened = false;              // the archive could be read
    std::vector<std::string> refused; // entries left out: absolute, "..", symbolic links, unreadable, refused names
    bool exceeded = false;            // a limit was passed: unpacking stopped there
};

// Caps for archives from outside; zero leaves a cap off. Sizes count the bytes actually written,
// whatever the entries' headers claim.
struct Limits {
    std::size_t maxEntries = 0;
    std::uint64_t maxTotalBytes = 0;
    // The most an entry may grow when inflated (its written bytes over its compressed size).
    std::uint64_t maxRatio = 0;
    // Refuse names holding a backslash, which some unpackers take as a separator.
    bool refuseBackslashes = false;
    // Refuse names of more components: one name could otherwise make thousands of nested folders,
    // a tree too deep to remove with the open files a process has.
    std::size_t maxDepth = 0;
};

// Unpacks every entry into `folder`, which must exist, as plain folders and files (mode 0700 and
// 0600). Entries whose name would leave the folder, and symbolic links, are refused and written
// nowhere; existing files are never replaced and no link is followed.
Unpacked unpack(const std::string& archivePath, const std::string& folder, const Limits& limits = {});

} // namespace ZipArchive
