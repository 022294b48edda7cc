#pragma once

#include <string>
#include <vector>

// The IPv4 addresses of the machine's network interfaces.
struct InterfaceAddress {
    std::string name;    // "eth0"
    std::string address; // dotted text
    bool isLoopback = false;
};

// In the order the system lists them; empty when the list cannot be read.
std::vector<InterfaceAddress> ipv4InterfaceAddresses();

// The address of the last "en0" entry, else of the last "pdp_ip0" entry, else "0.0.0.0".
std::string preferredIPAddress(const std::vector<InterfaceAddress>& addresses);
