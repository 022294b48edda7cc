#include "preferences/DesktopEntryApps.h"

#include "platform/foundation/DesktopEntries.h"

#include <filesystem>

namespace fs = std::filesystem;

DesktopEntryChoice resolveChosenApplications(const std::vector<std::string>& chosenFiles,
                                             const std::string& searchPath) {
    DesktopEntryChoice choice;
    for (const std::string& file : chosenFiles) {
        const auto path = file.ends_with(".desktop") ? DesktopEntries::programOf(file, searchPath)
                                                     : DesktopEntries::locateProgram(file, "");
        if (path)
            choice.paths.push_back(*path);
        else
            choice.unresolved.push_back(fs::path(file).filename().string());
    }
    return choice;
}
