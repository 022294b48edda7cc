#include "blocker/NativeHostLoop.h"

#include "blocker/WebsiteList.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += std::size_t(count);
    }
    return true;
}

void touch(const std::string& path) {
    // Non-blocking: a FIFO in its place would otherwise wait for a reader for good.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return;
    ::futimens(fd, nullptr);
    ::close(fd);
}

} // namespace

int NativeHostLoop::run(int input, int output) const {
    const std::string listPath = runtimeFolder + "/" + WebsiteList::kFileName;
    const std::string presencePath = runtimeFolder + "/" + presenceName;
    std::optional<std::vector<std::string>> sent;
    for (;;) {
        touch(presencePath);
        const auto text = WebsiteList::readFile(listPath);
        std::vector<std::string> websites =
            text ? WebsiteList::decodeFile(*text) : std::vector<std::string>{};
        if (websites != sent) {
            if (!writeAll(output, WebsiteList::frame(WebsiteList::encodeMessage(websites)))) return 1;
            sent = std::move(websites);
        }
        pollfd waiting{input, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, pollMilliseconds);
        if (ready < 0 && errno != EINTR) return 1;
        if (ready <= 0) continue;
        // A message cut short must not stall the list forever: it ends the host, so the extension
        // forgets the list and starts a new one.
        const WebsiteList::Read read =
            WebsiteList::readFrame(input, WebsiteList::kMaxBytes, pollMilliseconds);
        if (read.status == WebsiteList::ReadStatus::End) return 0;
        if (read.status != WebsiteList::ReadStatus::Message) {
            std::fprintf(stderr, "trellune blocker host: %s\n",
                         read.status == WebsiteList::ReadStatus::TooLong ? "message too long"
                                                                         : "broken input");
            return 1;
        }
    }
}
