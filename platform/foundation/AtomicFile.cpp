#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/Paths.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> failingStep{-1};

// True when the test seam makes this step fail; errno is set as the system would.
bool injected(AtomicFile::Step step) {
    if (failingStep.load() != int(step)) return false;
    errno = EIO;
    return true;
}

ZKError failure(AtomicFile::Step step, const std::string& path, int errnum) {
    static const char* const actions[] = {"create a temporary file beside", "write", "flush", "replace",
                                          "flush the folder of"};
    return ZKError{"File", errnum,
                   std::string("Could not ") + actions[int(step)] + " " + path + ": " +
                       std::strerror(errnum)};
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result == EINVAL ? 0 : result; // EINVAL: the file system cannot flush folders
}

// The file a chain of symbolic links ends at (maybe not there yet), so that a link stays a link;
// ELOOP in `error` for a chain that does not end. Only the writer's own links are followed: one
// that another user planted (in a shared folder such as /tmp) is replaced, never written through.
std::string finalTarget(const std::string& path, int& error) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
            return current;
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return current;
        target.resize(std::size_t(n));
        current = target.starts_with('/') ? target : folderOf(current) + "/" + target;
    }
    error = ELOOP;
    return path;
}

// Temporaries are named ".<stem>.trellune-writing.<pid>.XXXXXX": the marker is what tells ours from
// a user's files of a like shape (".report.csv.2024.backup"). The stem is the target's name cut to a
// length that keeps the whole name well inside the 255 bytes a name may have, however long the
// target's is. The pid only tells who wrote it: a writer holds an exclusive lock on its temporary
// for as long as the temporary lives, and the kernel drops it when the writer dies, so a reused pid
// or a writer in another pid namespace is never taken for the wrong one.
constexpr std::size_t kStemBytes = 64;
constexpr std::string_view kMarker = "trellune-writing.";
constexpr std::size_t kRandomPart = 6; // mkostemp's XXXXXX

std::string temporaryPrefix(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameStart);
    if (name.size() > kStemBytes) {
        std::size_t cut = kStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // never inside a UTF-8 sequence
        name.resize(cut);
    }
    return "." + name + "." + std::string(kMarker);
}

// Whether `entry` is one of this prefix's temporaries: the prefix, a process id, a dot and the
// random part.
bool isTemporaryName(std::string_view entry, std::string_view prefix) {
    if (!entry.starts_with(prefix) || entry.size() < prefix.size() + kRandomPart + 2) return false;
    std::string_view rest = entry.substr(prefix.size());
    std::size_t dot = rest.size() - kRandomPart - 1;
    if (rest[dot] != '.') return false;
    pid_t pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, pid);
    return error == std::errc() && end == rest.data() + dot && pid > 0;
}

// Takes the writer's lock on an open file without waiting; false when another holds it.
bool lockAsWriter(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Removes a temporary no writer holds. Locked while it goes, so a writer that just made it and has
// not locked it yet finds it gone once it has (see AtomicFile::open).
void removeIfOrphaned(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lockAsWriter(fd)) ::unlinkat(folder, name, 0);
    ::close(fd);
}

// Best effort: a temporary that cannot be removed now is tried again at the next write. Only in our
// own folders: in a folder the user chose, even a name of our shape is left alone.
void removeOrphanedTemporaries(const std::string& path) {
    const std::string prefix = temporaryPrefix(path);
    const std::string folder = folderOf(path);
    if (!Paths::isOwnFolder(folder)) return;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing))
        if (isTemporaryName(entry->d_name, prefix)) removeIfOrphaned(::dirfd(listing), entry->d_name);
    ::closedir(listing);
}

// Whether the temporary just made is ours to write: locked by us and still named, as a clean-up
// may take it between its creation and the lock. Where the file system has no locks, a clean-up
// cannot take it either.
bool holdsNewTemporary(int fd) {
    if (!lockAsWriter(fd) && errno == EWOULDBLOCK) return false;
    struct stat made {};
    return ::fstat(fd, &made) == 0 && made.st_nlink > 0;
}

// How often a temporary is made again when a clean-up took the new one away before it was locked.
constexpr int kCreationTries = 8;

} // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

ZKError AtomicFile::abandon(Step step) {
    int errnum = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    return failure(step, path_, errnum);
}

std::string AtomicFile::replacedFile(const std::string& path) {
    int linkError = 0;
    return finalTarget(path, linkError);
}

std::optional<ZKError> AtomicFile::open() {
    int linkError = 0;
    path_ = finalTarget(path_, linkError);
    if (linkError != 0) return failure(Step::Open, path_, linkError);
    struct stat target {};
    bool replacing = ::stat(path_.c_str(), &target) == 0;
    if (replacing && S_ISDIR(target.st_mode)) return failure(Step::Open, path_, EISDIR);
    removeOrphanedTemporaries(path_);
    const std::string pattern =
        folderOf(path_) + "/" + temporaryPrefix(path_) + std::to_string(::getpid()) + ".XXXXXX";
    for (int tries = 0; fd_ < 0 && tries < kCreationTries; ++tries) {
        std::string name = pattern;
        fd_ = injected(Step::Open) ? -1 : ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return failure(Step::Open, path_, errno);
        if (holdsNewTemporary(fd_)) {
            temporary_ = std::move(name);
        } else {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0) return failure(Step::Open, path_, EAGAIN);
    // A new file is private (0600); a replaced one keeps the mode its owner gave it.
    if (replacing && ::fchmod(fd_, target.st_mode & 07777) != 0) return abandon(Step::Open);
    return std::nullopt;
}

std::optional<ZKError> AtomicFile::append(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = injected(Step::Write) ? -1 : ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon(Step::Write);
        bytes.remove_prefix(std::size_t(n));
    }
    return std::nullopt;
}

int AtomicFile::replace(const ReplaceCheck& mayReplace) {
    if (injected(Step::Rename)) return EIO;
    if (!mayReplace) return ::rename(temporary_.c_str(), path_.c_str()) == 0 ? 0 : errno;
    // A swap leaves the displaced file under the temporary's name until it is settled; held
    // shared, a clean-up beside cannot take it for a leftover.
    const int displaced = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (displaced >= 0) ::flock(displaced, LOCK_SH | LOCK_NB);
    const int result = swapIn(mayReplace);
    if (displaced >= 0) ::close(displaced);
    return result;
}

int AtomicFile::swapIn(const ReplaceCheck& mayReplace) {
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat displaced {};
        if (::lstat(temporary_.c_str(), &displaced) == 0 && mayReplace(&displaced)) {
            ::unlink(temporary_.c_str());
            return 0;
        }
        // Should the swap back fail, the displaced file stays under the temporary's name, never lost.
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0)
            temporary_.clear();
        return ESTALE;
    }
    if (errno == ENOENT) {
        if (!mayReplace(nullptr)) return ESTALE;
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        return errno == EEXIST ? ESTALE : errno;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system that cannot swap names: the window is the one between these two calls.
    struct stat current {};
    const bool exists = ::lstat(path_.c_str(), &current) == 0;
    if (!mayReplace(exists ? &current : nullptr)) return ESTALE;
    return ::rename(temporary_.c_str(), path_.c_str()) == 0 ? 0 : errno;
}

std::optional<ZKError> AtomicFile::commit(const ReplaceCheck& mayReplace, struct stat* written) {
    if (injected(Step::Sync) || ::fsync(fd_) != 0) return abandon(Step::Sync);
    // Taken from our own descriptor: a look at the path after the rename could see another
    // program's newer file and take it for ours.
    if (written && ::fstat(fd_, written) != 0) return abandon(Step::Sync);
    // Open, and so locked, until it has the target's name: a clean-up must not take it first.
    const int error = replace(mayReplace);
    ::close(fd_);
    fd_ = -1;
    if (error != 0) {
        errno = error;
        if (error != ESTALE) return abandon(Step::Rename);
        abandon(Step::Rename);
        return ZKError{"File", ESTALE, "Changed by another program since it was read: " + path_};
    }
    temporary_.clear();
    int folderError = injected(Step::SyncFolder) ? EIO : fsyncFolder(folderOf(path_));
    if (folderError != 0) return failure(Step::SyncFolder, path_, folderError);
    return std::nullopt;
}

std::optional<ZKError> AtomicFile::write(const std::string& path, std::string_view bytes) {
    return write(path, bytes, {}, nullptr);
}

std::optional<ZKError> AtomicFile::write(const std::string& path, std::string_view bytes,
                                         const ReplaceCheck& mayReplace, struct stat* written) {
    AtomicFile file(path);
    if (auto error = file.open()) return error;
    if (auto error = file.append(bytes)) return error;
    return file.commit(mayReplace, written);
}

void AtomicFile::failStepForTesting(std::optional<Step> step) {
    failingStep.store(step ? int(step.value()) : -1);
}
