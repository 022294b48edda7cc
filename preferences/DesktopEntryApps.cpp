#include "preferences/DesktopEntryApps.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The keys of the [Desktop Entry] group that name the program.
struct EntryKeys {
    std::string tryExec;
    std::string exec;
};

EntryKeys readEntry(const std::string& file) {
    EntryKeys keys;
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line.rfind("[Desktop Entry]", 0) == 0;
            continue;
        }
        if (!inGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (key == "TryExec") keys.tryExec = value;
        if (key == "Exec") keys.exec = value;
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
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// The real path of a program named by a path or a bare name on the search path.
std::optional<std::string> locateProgram(const std::string& program, const std::string& searchPath) {
    if (program.empty()) return std::nullopt;
    std::optional<fs::path> found;
    if (program.find('/') != std::string::npos) {
        if (isExecutableFile(program)) found = program;
    } else {
        std::stringstream folders(searchPath);
        std::string folder;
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

bool isLauncher(const std::string& path) {
    static const std::set<std::string> launchers{"env", "sh", "bash", "dash", "flatpak", "snap"};
    return launchers.count(fs::path(path).filename().string()) > 0;
}

std::optional<std::string> programOfEntry(const std::string& file, const std::string& searchPath) {
    const EntryKeys keys = readEntry(file);
    const std::string program = keys.tryExec.empty() ? firstWord(keys.exec) : keys.tryExec;
    auto path = locateProgram(program, searchPath);
    if (!path || isLauncher(*path)) return std::nullopt;
    return path;
}

} // namespace

DesktopEntryChoice resolveChosenApplications(const std::vector<std::string>& chosenFiles,
                                             const std::string& searchPath) {
    DesktopEntryChoice choice;
    for (const std::string& file : chosenFiles) {
        const auto path =
            endsWith(file, ".desktop") ? programOfEntry(file, searchPath) : locateProgram(file, "");
        if (path)
            choice.paths.push_back(*path);
        else
            choice.unresolved.push_back(fs::path(file).filename().string());
    }
    return choice;
}
