#pragma once

#include <functional>
#include <memory>

// Whether the internet can be reached, asked before network work. The app reads the system's
// routing table (RouteReachability); tests install a fake factory.
class Reachability {
  public:
    using Factory = std::function<std::unique_ptr<Reachability>()>;

    virtual ~Reachability() = default;
    // False only when the internet is known to be unreachable.
    virtual bool isReachable() const = 0;

    // A monitor of internet reachability; null when none can be made.
    static std::unique_ptr<Reachability> reachabilityForInternetConnection();
    // Replaces the factory of the monitors; an empty one restores the system's.
    static void setFactory(Factory factory);

    // True when a monitor can be made and does not report the internet unreachable.
    static bool internetAvailable();
    // True unless a monitor reports the internet unreachable. Then, with showMessage, also
    // shows "No internet connection" without waiting for it to be dismissed.
    static bool checkReachabilityWithMessage(bool showMessage);
    // Whether the interface "en0" has an IPv4 address and is not a loopback interface.
    static bool localWiFiAvailable();
};
