#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

} // namespace

std::optional<ZKError> AtomicFile::write(const std::string& path, std::string_view bytes) {
    // A short name of its own, so that a target name of up to the 255-byte limit still works.
    std::string temporary = folderOf(path) + "/.atomic-XXXXXX";
    int fd = injected(Step::Open) ? -1 : ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure(Step::Open, path, errno);

    auto abandon = [&](Step step) {
        int errnum = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return failure(step, path, errnum);
    };

    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = injected(Step::Write) ? -1 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon(Step::Write);
        done += std::size_t(n);
    }
    if (injected(Step::Sync) || ::fsync(fd) != 0) return abandon(Step::Sync);
    ::close(fd);
    fd = -1;
    if (injected(Step::Rename) || ::rename(temporary.c_str(), path.c_str()) != 0)
        return abandon(Step::Rename);

    int folderError = injected(Step::SyncFolder) ? EIO : fsyncFolder(folderOf(path));
    if (folderError != 0) return failure(Step::SyncFolder, path, folderError);
    return std::nullopt;
}

void AtomicFile::failStepForTesting(std::optional<Step> step) {
    failingStep.store(step ? int(step.value()) : -1);
}
