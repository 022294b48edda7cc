/*
 * Sorts the files a user picked into program paths for the blocker and names that gave none.
 * Desktop entries are resolved with the search path, other files directly, and a program found
 * either way is still turned down when it is a script.
 */
#include "preferences/DesktopEntryApps.h"

#include "platform/foundation/DesktopEntries.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A running script shows as its interpreter in /proc/<pid>/exe, so the blocker could never find it.
bool isScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    // A file that cannot be opened or has fewer than two bytes fails the read and counts as no
    // script.
    return in.read(magic, 2) && magic[0] == '#' && magic[1] == '!';
}

} // namespace

DesktopEntryChoice resolveChosenApplications(const std::vector<std::string>& chosenFiles,
                                             const std::string& searchPath) {
    DesktopEntryChoice choice;
    for (const std::string& file : chosenFiles) {
        const auto path = file.ends_with(".desktop") ? DesktopEntries::programOf(file, searchPath)
                                                     : DesktopEntries::locateProgram(file, "");
        if (path && !isScript(*path))
            choice.paths.push_back(*path);
        else
            choice.unresolved.push_back(fs::path(file).filename().string());
    }
    return choice;
}
