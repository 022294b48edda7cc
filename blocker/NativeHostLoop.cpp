/*
 * Runs two duties in one loop: once a period it touches the presence file and sends the list if it
 * changed, and between these looks it waits in poll for input from the extension. The time left
 * until the next look is the poll timeout, so input delays a look by no more than one read and its
 * parsing.
 */
#include "blocker/NativeHostLoop.h"

#include "blocker/WebsiteList.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A pipe may take only part of the bytes, so the rest is offered again from `done`. After false, a
// frame may have gone out in part.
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
    using Steady = std::chrono::steady_clock;
    const std::string listPath = runtimeFolder + "/" + WebsiteList::kFileName;
    const std::string presencePath = runtimeFolder + "/" + presenceName;
    // Holds no value until the first send and so differs even from an empty list: the first look
    // sends a message whatever the file holds.
    std::optional<std::vector<std::string>> sent;
    WebsiteList::FrameReader fromExtension;
    Steady::time_point nextLook = Steady::now();
    for (;;) {
        if (Steady::now() >= nextLook) {
            touch(presencePath);
            const auto text = WebsiteList::readFile(listPath);
            std::vector<std::string> websites =
                text ? WebsiteList::decodeFile(*text) : std::vector<std::string>{};
            if (websites != sent) {
                if (!writeAll(output, WebsiteList::frame(WebsiteList::encodeMessage(websites)))) return 1;
                sent = std::move(websites);
            }
            nextLook = Steady::now() + std::chrono::milliseconds(pollMilliseconds);
        }
        // The extension's messages are taken as their bytes come, between looks at the list: one
        // arriving slowly must not hold up the list.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextLook - Steady::now()).count();
        // The wait is rounded up: 0.4 ms left becomes 1, where 0 would make the loop spin. A look
        // already due can give a negative wait, which is raised to 0 because poll takes a negative
        // timeout as endless.
        pollfd waiting{input, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(std::max<std::int64_t>(wait, 0)));
        if (ready < 0 && errno != EINTR) return 1;
        if (ready <= 0) continue;
        // poll also reports a hang-up or an error as ready, so the read is what tells data, end
        // and failure apart.
        const WebsiteList::FrameReader::Status status = fromExtension.readAvailable(input);
        // Nothing the extension says changes what we do: its messages are dropped.
        while (fromExtension.next().has_value()) {
        }
        if (status == WebsiteList::FrameReader::Status::Open) continue;
        if (status == WebsiteList::FrameReader::Status::End) return 0;
        std::fprintf(stderr, "trellune blocker host: %s\n",
                     status == WebsiteList::FrameReader::Status::TooLong ? "message too long"
                                                                         : "broken input");
        return 1;
    }
}
