#include "util/RouteReachability.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kIPv4Table = "/proc/net/route";
const char* const kIPv6Table = "/proc/net/ipv6_route";

constexpr unsigned kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT: an "unreachable" route

std::optional<std::string> readTable(const char* path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = line.find_first_not_of(" \t"); start != std::string_view::npos;) {
        const std::size_t end = line.find_first_of(" \t", start);
        out.push_back(line.substr(start, end - start));
        start = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
    }
    return out;
}

// Whether `isDefaultRoute(fields)` holds for any line of the table.
template <class IsDefaultRoute> bool anyLine(std::string_view table, IsDefaultRoute isDefaultRoute) {
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        if (isDefaultRoute(fields(table.substr(0, end)))) return true;
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    }
    return false;
}

bool allZero(std::string_view hex) {
    return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

// A route that is up, not a reject route and not on the loopback device.
bool isUsable(std::string_view flagsHex, std::string_view device) {
    unsigned flags = 0;
    const auto [end, error] = std::from_chars(flagsHex.data(), flagsHex.data() + flagsHex.size(), flags, 16);
    return error == std::errc() && end == flagsHex.data() + flagsHex.size() && (flags & kRouteUp) &&
           !(flags & kRouteReject) && device != "lo";
}

} // namespace

std::unique_ptr<RouteReachability> RouteReachability::create() {
    if (!readTable(kIPv4Table)) return nullptr;
    return std::make_unique<RouteReachability>();
}

bool RouteReachability::isReachable() const {
    // A machine without IPv6 has no IPv6 table; that only means no IPv6 route.
    return hasIPv4DefaultRoute(readTable(kIPv4Table).value_or("")) ||
           hasIPv6DefaultRoute(readTable(kIPv6Table).value_or(""));
}

bool RouteReachability::hasIPv4DefaultRoute(std::string_view routeTable) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    return anyLine(routeTable, [](const std::vector<std::string_view>& f) {
        return f.size() >= 8 && allZero(f[1]) && allZero(f[7]) && isUsable(f[3], f[0]);
    });
}

bool RouteReachability::hasIPv6DefaultRoute(std::string_view routeTable) {
    // Destination PrefixLength Source SourcePrefixLength NextHop Metric RefCnt Use Flags Device
    return anyLine(routeTable, [](const std::vector<std::string_view>& f) {
        return f.size() >= 10 && allZero(f[0]) && allZero(f[1]) && isUsable(f[8], f[9]);
    });
}
