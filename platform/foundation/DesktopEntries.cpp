/*
 * Parses desktop entry files and resolves the commands in them to real executables on disk. A
 * search walks the folders in the order given and the files of each in sorted order, so the same
 * match wins every time. For each file the needed keys are read, the command is cut down to its
 * program, and that is resolved to a canonical path, which lets two names of one program compare
 * equal. Nothing is cached: each query reads the files again.
 */
#include "platform/foundation/DesktopEntries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace DesktopEntries {

namespace {

std::string environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty XDG_DATA_DIRS still gives the default
    // folders.
    return value && *value ? std::string(value) : fallback;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The keys of the [Desktop Entry] group that we use.
struct EntryKeys {
    std::string tryExec, exec, windowClass, icon, type, hidden;
};

EntryKeys readEntry(const std::string& file) {
    EntryKeys keys;
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // Any other group header switches reading off, so the Exec of a later action group
            // does not replace the main one.
            inGroup = line.rfind("[Desktop Entry]", 0) == 0;
            continue;
        }
        if (!inGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        // Spaces around the equals sign are dropped: "Exec = foo" gives the key "Exec" and the
        // value "foo". A key with a locale, such as "Icon[de]", keeps its suffix and so matches
        // none of the names below.
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(' '));
        // A key that is repeated within the group overwrites the earlier value.
        if (key == "TryExec") keys.tryExec = value;
        if (key == "Exec") keys.exec = value;
        if (key == "StartupWMClass") keys.windowClass = value;
        if (key == "Icon") keys.icon = value;
        if (key == "Type") keys.type = value;
        if (key == "Hidden") keys.hidden = value;
    }
    return keys;
}

// The first word of an Exec value: a double-quoted word loses its quotes and escapes.
std::string firstWord(const std::string& exec) {
    std::string word;
    std::size_t i = exec.find_first_not_of(' ');
    if (i == std::string::npos) return word;
    if (exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            // The backslash is skipped and the character after it taken literally, so an escaped
            // quote does not end the word: "/opt/My \"App\"/run" %U gives /opt/My "App"/run.
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            word += exec[i];
        }
        return word;
    }
    for (; i < exec.size() && exec[i] != ' ' && exec[i] != '\t'; ++i)
        word += exec[i];
    return word;
}

bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    // Folders usually carry the execute bit too, so access alone would accept them.
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

bool isLauncher(const std::string& path) {
    static const std::set<std::string> launchers{"env", "sh", "bash", "dash", "flatpak", "snap"};
    // Compares the file name of a path already resolved: where sh is a link to dash, the name seen
    // here is dash.
    return launchers.count(fs::path(path).filename().string()) > 0;
}

std::vector<fs::path> entryFilesIn(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error))
        if (item.path().extension() == ".desktop") files.push_back(item.path());
    // Directory iteration has no defined order; without the sort, which of two matching entries
    // wins could vary.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<std::string> folders() {
    const char* home = std::getenv("HOME");
    std::vector<std::string> result{
        environment("XDG_DATA_HOME", std::string(home ? home : "") + "/.local/share") + "/applications"};
    std::istringstream dataFolders(environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
    // Empty parts are skipped: "/a::/b" adds /a/applications and /b/applications after the user's
    // own folder.
    for (std::string folder; std::getline(dataFolders, folder, ':');)
        if (!folder.empty()) result.push_back(folder + "/applications");
    return result;
}

std::optional<std::string> locateProgram(const std::string& program, const std::string& searchPath) {
    if (program.empty()) return std::nullopt;
    std::optional<fs::path> found;
    // A name with a slash is used as a path as it stands, a relative one from the current folder,
    // and searchPath is not consulted.
    if (program.find('/') != std::string::npos) {
        if (isExecutableFile(program)) found = program;
    } else {
        std::stringstream folders(searchPath);
        std::string folder;
        // Testing found first ends the walk at the first hit, so earlier folders win. Empty parts,
        // which a shell would read as the current folder, are passed over.
        while (!found && std::getline(folders, folder, ':'))
            if (!folder.empty() && isExecutableFile(fs::path(folder) / program))
                found = fs::path(folder) / program;
    }
    if (!found) return std::nullopt;
    std::error_code error;
    const fs::path real = fs::canonical(*found, error);
    if (error) return std::nullopt;
    return real.string();
}

std::optional<std::string> programOf(const std::string& entryFile, const std::string& searchPath) {
    const EntryKeys keys = readEntry(entryFile);
    const std::string program = keys.tryExec.empty() ? firstWord(keys.exec) : keys.tryExec;
    auto path = locateProgram(program, searchPath);
    // The launcher test comes after resolving. A launcher's path would be the same for many
    // unrelated applications, so it identifies none of them.
    if (!path || isLauncher(*path)) return std::nullopt;
    return path;
}

std::string iconForProgram(const std::string& program, const std::vector<std::string>& folders,
                           const std::string& searchPath) {
    for (const std::string& folder : folders)
        for (const fs::path& file : entryFilesIn(folder)) {
            const EntryKeys keys = readEntry(file.string());
            // The icon test comes first and spares the path search for entries without one. An
            // unresolved program is an empty optional, which equals no string, so such entries
            // never match.
            if (!keys.icon.empty() && programOf(file.string(), searchPath) == program) return keys.icon;
        }
    return {};
}

std::optional<std::string> programForWindowClass(const std::string& instance, const std::string& windowClass,
                                                 const std::vector<std::string>& folders) {
    if (instance.empty() && windowClass.empty()) return std::nullopt;
    const std::string searchPath = environment("PATH", "/usr/local/bin:/usr/bin:/bin");
    const std::string instanceId = lowered(instance), classId = lowered(windowClass);
    std::optional<fs::path> byName;
    for (const std::string& folder : folders)
        for (const fs::path& file : entryFilesIn(folder)) {
            const std::string named = readEntry(file.string()).windowClass;
            // An exact StartupWMClass match settles the answer at once, even when its program does
            // not resolve.
            if (!named.empty() && (named == windowClass || named == instance))
                return programOf(file.string(), searchPath);
            const std::string id = lowered(file.stem().string());
            // A file name match is only remembered, since a later file or folder may still hold a
            // StartupWMClass match, which ranks higher. The first one remembered stays.
            if (!byName && (id == classId || id == instanceId)) byName = file;
        }
    return byName ? programOf(byName->string(), searchPath) : std::nullopt;
}

bool canOpenAppWithBundleId(const std::string& bundleId, const std::vector<std::string>& folders) {
    // The id names a file: nothing that could reach outside the folders.
    if (bundleId.empty() || bundleId.front() == '.' || bundleId.find('/') != std::string::npos ||
        bundleId.find('\0') != std::string::npos)
        return false;
    for (const std::string& folder : folders) {
        const fs::path file = fs::path(folder) / (bundleId + ".desktop");
        std::error_code error;
        if (!fs::is_regular_file(file, error)) continue;
        // The first folder's entry stands for the id: a hidden one there removes the application.
        const EntryKeys keys = readEntry(file.string());
        // Both values are compared exactly; an entry without a Hidden key leaves the field empty
        // and counts as shown.
        return keys.type == "Application" && keys.hidden != "true";
    }
    return false;
}

} // namespace DesktopEntries
