#pragma once

#include "util/Reachability.h"

#include <memory>
#include <string_view>

// Internet reachability from the kernel's routing tables: reachable while an IPv4 or IPv6 default
// route exists on an interface that is up.
class RouteReachability : public Reachability {
  public:
    // Null when the routing tables cannot be read.
    static std::unique_ptr<RouteReachability> create();

    bool isReachable() const override;

    // Whether /proc/net/route text holds a default route that is up.
    static bool hasIPv4DefaultRoute(std::string_view routeTable);
    // Whether /proc/net/ipv6_route text holds a default route that is up, off the loopback device.
    static bool hasIPv6DefaultRoute(std::string_view routeTable);
};
