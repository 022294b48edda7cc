#include "platform/foundation/ZipArchive.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <utility>

namespace {

constexpr unsigned kMadeOnUnix = 3;

// Closes a descriptor when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// The entry's path components, or nullopt when it is absolute or climbs with "..". A name with a
// trailing "/" is a folder.
std::optional<std::vector<std::string>> components(const std::string& name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    std::vector<std::string> parts;
    std::istringstream stream(name);
    for (std::string part; std::getline(stream, part, '/');) {
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    return parts;
}

bool isSymbolicLink(const unz_file_info64& info) {
    return (info.version >> 8) == kMadeOnUnix && S_ISLNK((info.external_fa >> 16) & 0xFFFF);
}

// Opens (making it when missing) each folder below `root` in turn, never following a link.
Descriptor openFolders(int root, const std::vector<std::string>& folders) {
    Descriptor current(::dup(root));
    for (const std::string& name : folders) {
        if (::mkdirat(current.get(), name.c_str(), 0700) != 0 && errno != EEXIST) return Descriptor();
        Descriptor next(
            ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return Descriptor();
        current = std::move(next);
    }
    return current;
}

// What an entry may still write: the total left, and its own cap from the ratio (0: none).
struct Budget {
    std::uint64_t totalLeft = 0; // 0: no cap
    std::uint64_t entryCap = 0;  // 0: no cap
    bool exceeded = false;
};

bool writeCurrentEntry(unzFile archive, int folder, const std::string& fileName, Budget& budget) {
    Descriptor file(
        ::openat(folder, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0 || unzOpenCurrentFile(archive) != UNZ_OK) return false;
    char buffer[64 * 1024];
    bool ok = true;
    std::uint64_t written = 0;
    for (;;) {
        const int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (read < 0) ok = false;
        if (read <= 0) break;
        written += std::uint64_t(read);
        if ((budget.entryCap && written > budget.entryCap) || (budget.totalLeft && written > budget.totalLeft)) {
            budget.exceeded = true;
            ok = false;
            break;
        }
        if (::write(file.get(), buffer, read) != read) {
            ok = false;
            break;
        }
    }
    // Also checks the entry's CRC.
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    if (!ok) ::unlinkat(folder, fileName.c_str(), 0);
    if (ok && budget.totalLeft) budget.totalLeft -= written;
    return ok;
}

} // namespace

namespace ZipArchive {

Unpacked unpack(const std::string& archivePath, const std::string& folder, const Limits& limits) {
    Unpacked result;
    unzFile archive = unzOpen64(archivePath.c_str());
    Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!archive || root.get() < 0) {
        if (archive) unzClose(archive);
        return result;
    }
    result.opened = true;
    Budget budget{limits.maxTotalBytes, 0, false};
    std::size_t entries = 0;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        if (limits.maxEntries && ++entries > limits.maxEntries) {
            result.exceeded = true;
            break;
        }
        unz_file_info64 info;
        // minizip ends the name with a NUL only when there is room for one: the header's size says
        // where it ends.
        char name[4096];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            result.refused.emplace_back();
            continue;
        }
        const std::string entry(name, std::min<std::size_t>(info.size_filename, sizeof name));
        // A name that fills the buffer is longer than any path; a NUL would end it where the file is
        // made, not where it was checked.
        const bool unfit = info.size_filename >= sizeof name || entry.find('\0') != std::string::npos;
        auto parts = components(entry);
        // A backslash is a separator to some unpackers: such a name could mean another path there.
        const bool backslash = limits.refuseBackslashes && entry.find('\\') != std::string::npos;
        const bool deep = parts && limits.maxDepth && parts->size() > limits.maxDepth;
        if (unfit || !parts || backslash || deep || isSymbolicLink(info)) {
            result.refused.push_back(entry);
            continue;
        }
        const bool isFolder = entry.back() == '/';
        if (parts->empty()) continue;
        std::string fileName;
        if (!isFolder) {
            fileName = parts->back();
            parts->pop_back();
        }
        budget.entryCap = limits.maxRatio ? std::max<std::uint64_t>(info.compressed_size, 1) * limits.maxRatio : 0;
        Descriptor target = openFolders(root.get(), *parts);
        if (target.get() < 0 || (!isFolder && !writeCurrentEntry(archive, target.get(), fileName, budget)))
            result.refused.push_back(entry);
        if (budget.exceeded) {
            result.exceeded = true;
            break;
        }
    }
    unzClose(archive);
    return result;
}

} // namespace ZipArchive
