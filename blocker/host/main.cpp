// The native-messaging host the browsers start for our extension (see website-list.md).

#include "blocker/BrowserBridge.h"
#include "blocker/NativeHostLoop.h"
#include "blocker/WebsiteList.h"
#include "platform/foundation/Paths.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The name of the browser that started us: its executable's file name.
std::string parentExecutableName() {
    char target[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(::getppid()) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return "unknown";
    const std::string path(target, std::size_t(length));
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char** argv) {
    // The browser names the calling extension first; its manifest admits only ours, and so do we.
    if (argc < 2 || std::strcmp(argv[1], NativeHost::kExtensionOrigin) != 0) {
        std::fprintf(stderr, "trellune blocker host: not started by our extension\n");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const std::string folder = Paths::runtime();
    if (folder.empty()) {
        std::fprintf(stderr, "trellune blocker host: no private runtime folder\n");
        return 1;
    }
    const NativeHostLoop loop{folder, WebsiteList::presenceFileName(parentExecutableName())};
    return loop.run(STDIN_FILENO, STDOUT_FILENO);
}
