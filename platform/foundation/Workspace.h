#pragma once

#include <optional>
#include <string>

// Opening addresses with the desktop's handlers. The desktop asks its URL handlers; tests record.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False when no handler took the address.
    virtual bool openUrl(const std::string& url) = 0;

    // The opener of this process; set once at start-up (and by each test). Null until then.
    static UrlOpener* shared();
    static void setShared(UrlOpener* opener);
};

// Whether the internet can be reached, as the desktop's network monitor sees it.
class ReachabilityMonitor {
  public:
    virtual ~ReachabilityMonitor() = default;
    // Nullopt when there is no monitor (no backend), false only when it reports no connection.
    virtual std::optional<bool> isReachable() const = 0;

    // The monitor of this process; null (no monitor) until set.
    static ReachabilityMonitor* shared();
    static void setShared(ReachabilityMonitor* monitor);
};

// Opens the address on the shared opener; false when there is none or nothing took it.
bool openUrl(const std::string& url);
// Opens the software centre's page of an application: "appstream://" + id; nothing for an empty id.
void showAppOnAppStore(const std::string& identifier);

// True unless a monitor reports that the internet cannot be reached.
bool internetAvailable();
// The same; when offline and `showMessage`, also shows the "No internet connection" alert (without
// waiting for it).
bool checkReachabilityWithMessage(bool showMessage);
