/*
 * Reads a file's modification time and moves a file out of the way under a free name; both report
 * failure as an empty optional.
 */
#include "util/FileHelpers.h"

#include <filesystem>
#include <sys/stat.h>

std::optional<double> modificationDateForFileAtPath(const std::string& fileName,
                                                    const std::string& folderPath) {
    struct stat status {};
    if (stat((folderPath + "/" + fileName).c_str(), &status) != 0) return std::nullopt;
    return double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
}

std::optional<std::string> renameFileAside(const std::string& path) {
    std::error_code error;
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = path + ".unreadable";
        if (n > 1) aside.append("-").append(std::to_string(n));
        // On POSIX a rename replaces an existing target, so a taken name must be skipped.
        // symlink_status does not follow links, so a dangling link also counts as taken.
        if (std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found)
            continue;
        std::filesystem::rename(path, aside, error);
        if (error) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}
