#pragma once

#include <optional>
#include <string>

// The modification time (seconds since 1970) of folderPath/fileName; none when it cannot be read.
std::optional<double> modificationDateForFileAtPath(const std::string& fileName,
                                                    const std::string& folderPath);
