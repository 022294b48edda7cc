#pragma once

#include <string>
#include <vector>

// Unpacking of zip archives.
namespace ZipArchive {

struct Unpacked {
    bool opened = false;              // the archive could be read
    std::vector<std::string> refused; // entries left out: absolute, "..", symbolic links, unreadable
};

// Unpacks every entry into `folder`, which must exist, as plain folders and files (mode 0700 and
// 0600). Entries whose name would leave the folder, and symbolic links, are refused and written
// nowhere; existing files are never replaced and no link is followed.
Unpacked unpack(const std::string& archivePath, const std::string& folder);

} // namespace ZipArchive
