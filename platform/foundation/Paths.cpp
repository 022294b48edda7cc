#include "platform/foundation/Paths.h"

#include "platform/foundation/ProcessRole.h"
#include "platform/foundation/ZKLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const appFolder = "trellune-pro";
// Names of a process and a moment tried when every numbered aside name is taken.
constexpr int kMomentNameAttempts = 10;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_dir;
    return "/";
}

// An XDG base: the variable when it holds an absolute path (relative ones are invalid), else the
// default under the home folder.
std::string xdgBase(const char* variable, const char* homeDefault) {
    std::string value = environment(variable);
    if (!value.empty() && value.front() == '/') return value;
    return homeFolder() + "/" + homeDefault;
}

void makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

enum class Base { Data, Cache, Config };

// `name` below TRELLUNE_HOME, or below the XDG base's application folder; not made.
std::string folderPath(Base base, const std::string& name, const std::string& homeName) {
    std::string root = environment("TRELLUNE_HOME");
    if (!root.empty()) return homeName.empty() ? root : root + "/" + homeName;
    const std::string xdg = base == Base::Data    ? xdgBase("XDG_DATA_HOME", ".local/share")
                            : base == Base::Cache ? xdgBase("XDG_CACHE_HOME", ".cache")
                                                  : xdgBase("XDG_CONFIG_HOME", ".config");
    return xdg + "/" + appFolder + (name.empty() ? "" : "/" + name);
}

std::string folder(Base base, const std::string& name, const std::string& homeName) {
    std::string path = folderPath(base, name, homeName);
    makeFolders(path);
    return path;
}

// A folder only this user may enter: anyone else's, or one open to others, could hold what they put
// there (or keep us from putting anything).
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

// The runtime folder's path; not made. Without a private $XDG_RUNTIME_DIR, the one among the caches.
std::string runtimePath() {
    const std::string root = environment("TRELLUNE_HOME");
    if (!root.empty()) return root + "/runtime";
    const std::string base = environment("XDG_RUNTIME_DIR");
    if (!base.empty() && base.front() == '/' && isPrivateFolder(base)) return base + "/" + appFolder;
    return folderPath(Base::Cache, "", "Caches") + "/runtime";
}

bool lexicallyInside(const std::filesystem::path& path, const std::string& folder) {
    const std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    const std::filesystem::path relative = path.lexically_relative(root);
    return !folder.empty() && !relative.empty() && *relative.begin() != "..";
}

std::string temporaryFolder;

// Renames `path` to `aside` unless something stands there; false with errno (EEXIST: taken).
bool renameToFreeName(const std::string& path, const std::string& aside) {
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    // A file system that cannot refuse to replace: a name nothing holds, checked just before.
    struct stat taken {};
    if (lstat(aside.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && rename(path.c_str(), aside.c_str()) == 0;
}

void removeTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(temporaryFolder, ignored);
}

} // namespace

namespace Paths {

std::string documents() {
    return folder(Base::Data, "Documents", "Documents");
}
std::string library() {
    return folder(Base::Data, "Library", "Library");
}
std::string caches() {
    return folder(Base::Cache, "", "Caches");
}
std::string group() {
    return folder(Base::Data, "group", "group");
}
std::string userDefaultsFile() {
    // The widget host keeps its own domain: only the app-group suite is shared.
    return folder(Base::Config, "", "") + (ProcessRole::isWidget() ? "/widget-defaults.plist" : "/defaults.plist");
}
std::string suiteDefaultsFile(const std::string& suiteName) {
    return group() + "/" + suiteName + ".plist";
}

std::string runtime() {
    const std::string path = runtimePath();
    makeFolders(path);
    struct stat info {};
    // Whatever of ours stands where the folder belongs was left there: the folder takes its place.
    if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        moveAside(path))
        makeFolders(path);
    // Checked and narrowed through one descriptor: a link put there meanwhile is not followed.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    const bool own = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
                     ((info.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
    close(fd);
    return own ? path : "";
}

bool moveAside(const std::string& path) {
    for (int n = 1; n <= kNumberedAsideNames; ++n) {
        if (renameToFreeName(path, path + ".aside-" + std::to_string(n))) return true;
        if (errno != EEXIST) return false;
    }
    // Every numbered name is kept from earlier starts; what stands here still has to make room.
    for (int attempt = 0; attempt < kMomentNameAttempts; ++attempt) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::string aside = path + ".aside-" + std::to_string(getpid()) + "-" +
                                  std::to_string(now.tv_sec) + "-" + std::to_string(now.tv_nsec);
        if (renameToFreeName(path, aside)) {
            ZKLog::log("WARNING::%s: every numbered aside name is taken; moved aside to %s", path.c_str(),
                       aside.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string configHome() {
    const std::string root = environment("TRELLUNE_HOME");
    return root.empty() ? xdgBase("XDG_CONFIG_HOME", ".config") : root + "/config";
}

std::string temporary() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string base = environment("TMPDIR");
        if (base.empty() || base.front() != '/') base = "/tmp";
        std::string pattern = base + "/" + appFolder + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        temporaryFolder = pattern;
        std::atexit(removeTemporaryFolder);
    });
    return temporaryFolder;
}

bool isOwnFolder(const std::string& folder) {
    std::error_code ignored;
    const std::filesystem::path path = std::filesystem::absolute(folder, ignored).lexically_normal();
    for (const std::string& own : {folderPath(Base::Data, "", ""), folderPath(Base::Cache, "", ""),
                                   folderPath(Base::Config, "", ""), runtimePath(), temporaryFolder}) {
        if (lexicallyInside(path, own)) return true;
    }
    return false;
}

} // namespace Paths
