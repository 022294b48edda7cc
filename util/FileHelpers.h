#pragma once

#include <optional>
#include <string>

// The modification time (seconds since 1970) of folderPath/fileName; none when it cannot be read.
std::optional<double> modificationDateForFileAtPath(const std::string& fileName,
                                                    const std::string& folderPath);

// Renames a file that cannot be read to "<path>.unreadable" (then "-2", "-3"... when taken), so
// that the next write does not replace it; the new path, or none when the rename failed.
std::optional<std::string> renameFileAside(const std::string& path);
