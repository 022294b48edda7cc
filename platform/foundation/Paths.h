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
std::string userDefaultsFile(); // the standard user-defaults file (its folder exists)
std::string suiteDefaultsFile(const std::string& suiteName); // inside group()
// A private folder (mkdtemp, mode 0700) for this process's temporary files, made on the first call
// and removed with its contents when the process exits; empty when it cannot be made.
std::string temporary();

} // namespace Paths
