/*
 * Turns start at login on and off by writing or removing one desktop entry file. The file is the
 * whole state: isEnabled only looks whether it exists, not what it says. The path is worked out
 * from the environment on each call, so all calls need the same variables to find the same entry.
 */
#include "platform/desktop/XdgAutostart.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ZKLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::string autostartFolder() {
    if (const char* home = std::getenv("TRELLUNE_HOME"); home && *home)
        return std::string(home) + "/config/autostart";
    // A relative path is ignored here, as the XDG base directory rules ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/autostart";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/autostart";
}

} // namespace

XdgAutostart::XdgAutostart(std::string programPath) : programPath_(std::move(programPath)) {}

std::string XdgAutostart::entryPath() const {
    return autostartFolder() + "/trellune-pro.desktop";
}

std::string XdgAutostart::execLine(const std::string& programPath) {
    // For example /opt/a$b becomes "/opt/a\\$b" --autostart, with both backslashes in the file.
    std::string quoted = "\"";
    for (char c : programPath) {
        // Inside quotes these four are escaped with a backslash; the file's string-value rules
        // then double every backslash once more. "%" starts a field code, and a line break would
        // end the entry's line.
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";
        } else if (c == '%') {
            quoted += "%%";
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\" --autostart";
}

bool XdgAutostart::isEnabled() const {
    // With an error code nothing is thrown: a path that cannot be examined counts as not enabled.
    std::error_code error;
    return std::filesystem::is_regular_file(entryPath(), error);
}

bool XdgAutostart::setEnabled(bool enabled) {
    std::error_code error;
    if (!enabled) {
        // Removing a file that is not there is no error, so disabling twice succeeds.
        std::filesystem::remove(entryPath(), error);
        if (error) ZKLog::log("WARNING::autostart entry not removed: %s", error.message().c_str());
        return !error;
    }
    // The error is not read here; the result of the write below decides what is returned.
    std::filesystem::create_directories(autostartFolder(), error);
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Trellune Pro\nExec=" + execLine(programPath_) +
        "\nX-GNOME-Autostart-enabled=true\nTerminal=false\n";
    if (auto failed = AtomicFile::write(entryPath(), entry)) {
        ZKLog::log("WARNING::autostart entry not written: %s", failed->message.c_str());
        return false;
    }
    return true;
}
