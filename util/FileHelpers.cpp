#include "util/FileHelpers.h"

#include <sys/stat.h>

std::optional<double> modificationDateForFileAtPath(const std::string& fileName,
                                                    const std::string& folderPath) {
    struct stat status {};
    if (stat((folderPath + "/" + fileName).c_str(), &status) != 0) return std::nullopt;
    return double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
}
