#pragma once

#include <string>
#include <vector>

// A browser the blocker keeps websites out of, through our extension and its native host.
struct BlockerBrowser {
    std::string name;             // as the permission alert names it
    std::string bundleIdentifier; // the browser's identifier on the platform the list came from
    // Absolute paths of its main executable on Linux; none: the browser does not run here.
    std::vector<std::string> executables;
    // Its folder below the XDG configuration folder, which holds NativeMessagingHosts/.
    std::string configFolder;
};

// The supported browsers in the order each website pass visits them.
const std::vector<BlockerBrowser>& blockerBrowsers();
