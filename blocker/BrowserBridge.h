#pragma once

#include "blocker/BlockerBrowsers.h"
#include "platform/foundation/ZKError.h"

#include <optional>
#include <string>
#include <vector>

// How the blocker reaches the browsers: it publishes the list of blocked websites, and learns
// whether a browser has our native host running (started by our extension). Both calls come from
// the blocker's background queue.
class BrowserBridge {
  public:
    virtual ~BrowserBridge() = default;
    // Replaces the published list. Hosts hold to it while this process runs, however long it goes
    // without publishing again (a busy main thread delays the passes), and treat it as empty once
    // the process has ended (quit, crash).
    virtual std::optional<ZKError> publish(const std::vector<std::string>& websites) = 0;
    virtual bool isHostPresent(const BlockerBrowser& browser) const = 0;
};

// Our native-messaging host and extension, named as their manifests name them.
namespace NativeHost {
inline constexpr const char* kName = "com.ombrelyn.kettledesk.blocker";
// Fixed by the public key in the extension's manifest.
inline constexpr const char* kExtensionId = "ifbdhnjjdkijhmijnhhidnfdphpdpjko";
inline constexpr const char* kExtensionOrigin = "chrome-extension://ifbdhnjjdkijhmijnhhidnfdphpdpjko/";
// A running host refreshes its presence file every second; older ones are of hosts that ended.
constexpr double kPresenceSeconds = 10;

// The host manifest: stdio, our executable, our extension's origin alone.
std::string manifest(const std::string& hostPath);
// Installs the manifest for each browser of the table whose folder exists below `configHome`
// (browsers the user never ran get nothing), rewriting only what differs. The errors of failed
// writes.
std::vector<ZKError> installManifests(const std::string& configHome, const std::string& hostPath);
} // namespace NativeHost

// The bridge through files in our private runtime folder, which the host reads.
class NativeHostBridge : public BrowserBridge {
  public:
    explicit NativeHostBridge(std::string runtimeFolder) : folder_(std::move(runtimeFolder)) {}
    // Written atomically, private to the user (0600), and only when its content changes.
    std::optional<ZKError> publish(const std::vector<std::string>& websites) override;
    // A presence file of one of the browser's executables refreshed within kPresenceSeconds.
    bool isHostPresent(const BlockerBrowser& browser) const override;

  private:
    std::string folder_;
};
