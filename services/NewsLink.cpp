/*
 * Decides whether an address may be opened and answers it in a normal form. The raw text is
 * screened first, then the scheme is settled, and last the host is cut out of the rebuilt address
 * to see that one is there. The checks only look: path, port and user information come back as
 * they were given.
 */
#include "services/NewsLink.h"

#include <algorithm>
#include <cctype>

namespace NewsLink {

namespace {

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The scheme's length (before ":"), or 0 when the address has none.
std::size_t schemeLength(std::string_view address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return 0;
    std::size_t length = 1;
    while (length < address.size() && isSchemeCharacter(address[length]))
        ++length;
    // Without a ":" right after the run there is no scheme. "example.com/a" gives 0, while
    // "example.com:8080" gives 11 and is then refused as a scheme other than https.
    return length < address.size() && address[length] == ':' ? length : 0;
}

std::string lowerCased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

} // namespace

std::optional<std::string> addressToOpen(std::string_view address) {
    const bool unsafeCharacter = std::any_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (address.empty() || unsafeCharacter) return std::nullopt;

    std::string result;
    const std::size_t length = schemeLength(address);
    if (length == 0)
        result = "https://" + std::string(address);
    else if (lowerCased(address.substr(0, length)) == "https")
        result = "https" + std::string(address.substr(length));
    else
        return std::nullopt;

    // "https://" then a host before any path, query or fragment; user information does not count.
    constexpr std::string_view kPrefix = "https://";
    // Stops "https:page", which has the scheme but no "//"; the offsets below count on this
    // prefix.
    if (result.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    std::string_view authority = std::string_view(result).substr(kPrefix.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A closing "]" means the last colon belongs to an IPv6 address: "[::1]" stays whole,
    // "[::1]:443" loses ":443".
    if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos && host.back() != ']')
        host = host.substr(0, colon); // the port
    if (host.empty() || host == "[]") return std::nullopt;
    return result;
}

} // namespace NewsLink
