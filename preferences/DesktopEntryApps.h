#pragma once

#include <string>
#include <vector>

// "Add app" on this desktop: the user picks .desktop entries (or programs), and the blocker lists
// the real path of each program, as it sees a running one through /proc/<pid>/exe.
//
// An entry's program is its TryExec, else the first word of its Exec (unquoted); a bare name is
// looked up on the PATH; the path is then resolved through its links. An entry whose program is
// missing or not executable, or is a launcher that starts something else (env, sh, bash, dash,
// flatpak, snap), does not resolve; nor does a script, which runs as its interpreter. A chosen file
// that is not a .desktop entry is kept when it is an executable program.
struct DesktopEntryChoice {
    std::vector<std::string> paths;      // resolved, in the order chosen
    std::vector<std::string> unresolved; // the file names of the entries that did not resolve
};

// `searchPath` is a PATH value ("/usr/bin:/bin").
DesktopEntryChoice resolveChosenApplications(const std::vector<std::string>& chosenFiles,
                                             const std::string& searchPath);
