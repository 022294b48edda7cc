#pragma once

#include "platform/foundation/Workspace.h"

// Addresses open with the desktop's handlers (xdg-open and its kin).
class QtUrlOpener : public UrlOpener {
  public:
    bool openUrl(const std::string& url) override;
};

// Reachability from QNetworkInformation; a platform without a backend has no monitor.
class QtReachabilityMonitor : public ReachabilityMonitor {
  public:
    // Loads the backend; create it on the main thread after the application object.
    QtReachabilityMonitor();
    std::optional<bool> isReachable() const override;

  private:
    bool loaded_ = false;
};

// What QtUrlOpener does, for other ports that open addresses.
bool openUrlOnDesktop(const std::string& url);
