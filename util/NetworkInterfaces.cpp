/*
 * Lists the system's IPv4 interface addresses as text and picks one of such a list by interface
 * name. The picking works on the list it is given and makes no system call.
 */
#include "util/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::vector<InterfaceAddress> ipv4InterfaceAddresses() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
        out.push_back({entry->ifa_name, text, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    // The entries hold their own copies of name and address, so they outlive the system's list.
    freeifaddrs(list);
    return out;
}

std::string preferredIPAddress(const std::vector<InterfaceAddress>& addresses) {
    std::string wifi, cellular;
    for (const InterfaceAddress& entry : addresses) {
        if (entry.name == "en0") wifi = entry.address;
        if (entry.name == "pdp_ip0") cellular = entry.address;
    }
    if (!wifi.empty()) return wifi;
    if (!cellular.empty()) return cellular;
    return "0.0.0.0";
}
