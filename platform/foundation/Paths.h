#pragma once

#include <string>

// The folders of the system. With TRELLUNE_HOME set (read at each call), every folder lies under
// it; otherwise they follow the XDG base directories. Each folder is created on first use (mode
// 0700); creation failures surface when the caller writes there.
namespace Paths {

std::string documents(); // data tree files, filter files
std::string library();   // installed sounds
std::string caches();
std::string group();            // app-group container and its suite defaults
// The standard user-defaults file (its folder exists): one per process role (ProcessRole), so the
// widget host never shares the app's domain.
std::string userDefaultsFile();
std::string suiteDefaultsFile(const std::string& suiteName); // inside group()
// Files that live only while the user is logged in (the blocker's list for its browser host):
// $XDG_RUNTIME_DIR/trellune-pro, or a folder among the caches when that variable names no folder
// that is ours alone (missing, relative, another user's, or open to others). Anything of ours but a
// folder where the folder belongs (a file, link, socket, FIFO) is moved aside (moveAside). Empty when
// the folder itself is not ours alone (another owner, or open to others and not ours to close).
std::string runtime();
// Moves what is at `path`, a leftover in a folder of ours, to "<path>.aside-<n>" with the first n
// from 1 to kNumberedAsideNames that is free, or when none is, to a name of this process and moment
// (and logs it): kept, never followed if it is a link, never replacing anything. False, with errno,
// when it stays.
inline constexpr int kNumberedAsideNames = 100;
bool moveAside(const std::string& path);
// The XDG configuration folder that other programs (the browsers) read; "config" under
// TRELLUNE_HOME when that is set, so tests never touch the user's.
std::string configHome();
// A private folder (mkdtemp, mode 0700) for this process's temporary files, made on the first call
// and removed with its contents when the process exits; empty when it cannot be made.
std::string temporary();
// Whether the folder lies inside one of the folders above that are ours alone (not configHome(),
// which other programs share, nor any folder the user chose); judged by the path, nothing made.
bool isOwnFolder(const std::string& folder);

} // namespace Paths
