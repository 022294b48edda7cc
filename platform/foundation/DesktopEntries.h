#pragma once

#include <optional>
#include <string>
#include <vector>

// The desktop entries (".desktop" files) of installed applications, as far as the programs they
// start: what the blocker lists for a chosen entry, and which listed program a window belongs to
// when only its WM_CLASS tells.
namespace DesktopEntries {

// Where entries live, most important first: $XDG_DATA_HOME/applications (~/.local/share), then
// each of $XDG_DATA_DIRS (/usr/local/share:/usr/share) with "/applications".
std::vector<std::string> folders();

// The real path (through its links) of an executable program named by a path, or by a bare name
// looked up along `searchPath` (a PATH value).
std::optional<std::string> locateProgram(const std::string& program, const std::string& searchPath);

// The program an entry file starts: its TryExec, else the first word of its Exec (unquoted), as
// locateProgram finds it. None when it is missing or not executable, or is a launcher that starts
// something else (env, sh, bash, dash, flatpak, snap).
std::optional<std::string> programOf(const std::string& entryFile, const std::string& searchPath);

// The Icon= of the first entry, in folder order, whose program (as programOf finds it along
// `searchPath`) is `program`, a real path; empty when no entry with an icon starts it.
std::string iconForProgram(const std::string& program, const std::vector<std::string>& folders,
                           const std::string& searchPath);

// The program of the entry that names the window class: an entry whose StartupWMClass is the class
// or the instance, else one whose file name (less ".desktop") is one of them without regard to
// case; among entries of one kind, the earlier folder wins. None when no entry names the class or
// its program does not resolve. Programs are looked up along $PATH.
std::optional<std::string>
programForWindowClass(const std::string& instance, const std::string& windowClass,
                      const std::vector<std::string>& folders = DesktopEntries::folders());

// Whether an application with that identifier is installed: the entry "<id>.desktop" of the first
// folder that has one is an application ("Type=Application") and not hidden ("Hidden=true"). False
// for an empty id and for one that is no plain file name.
bool canOpenAppWithBundleId(const std::string& bundleId,
                            const std::vector<std::string>& folders = DesktopEntries::folders());

} // namespace DesktopEntries
