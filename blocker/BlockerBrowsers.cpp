#include "blocker/BlockerBrowsers.h"

const std::vector<BlockerBrowser>& blockerBrowsers() {
    // Debian's Chromium is the same engine as the others and the one a test machine can run.
    static const std::vector<BlockerBrowser> browsers = {
        {"Safari", "com.apple.Safari", {}, ""},
        {"Google Chrome", "com.google.Chrome", {"/opt/google/chrome/chrome"}, "google-chrome"},
        {"Microsoft Edge", "com.microsoft.edgemac", {"/opt/microsoft/msedge/msedge"}, "microsoft-edge"},
        {"Opera", "com.operasoftware.Opera", {"/usr/lib/x86_64-linux-gnu/opera/opera"}, "opera"},
        {"Brave Browser", "com.brave.Browser", {"/opt/brave.com/brave/brave"}, "BraveSoftware/Brave-Browser"},
        {"Chromium", "org.chromium.Chromium", {"/usr/lib/chromium/chromium"}, "chromium"},
    };
    return browsers;
}
