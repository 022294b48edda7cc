/*
 * Takes link texts apart by plain searching, without changing the input. The scheme check
 * underlies both the host and the known-link test, while apiParameters looks only for its marker
 * and accepts any scheme before it.
 */
#include "shell/ShellUrl.h"

#include <cctype>
#include <vector>

namespace {

// Returns at least one part and keeps empty ones: "a&&b" gives "a", "" and "b". The separator must
// not be empty, or the loop would not end. The parts are views into the caller's text.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        if (at == std::string_view::npos) {
            parts.push_back(text);
            return parts;
        }
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
}

} // namespace

namespace ShellUrl {

std::string scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string result;
    for (char c : url.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        result += static_cast<char>(std::tolower(u));
    }
    // The result has at least one character here, as a leading colon was refused above. "1a:"
    // fails because a scheme starts with a letter.
    return std::isalpha(static_cast<unsigned char>(result[0])) ? result : std::string();
}

std::string host(std::string_view url) {
    const auto start = url.find("://");
    if (start == std::string_view::npos || scheme(url).empty()) return {};
    auto rest = url.substr(start + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

std::optional<std::map<std::string, std::string>> apiParameters(std::string_view url) {
    const auto halves = split(url, "///api?");
    if (halves.size() != 2) return std::nullopt;
    std::map<std::string, std::string> parameters;
    for (auto piece : split(halves[1], "&")) {
        const auto components = split(piece, "=");
        // "a=" has two components and stores an empty value; "a" has one and is skipped.
        if (components.size() < 2) continue;
        parameters[std::string(components[0])] = std::string(components[1]);
    }
    return parameters;
}

bool isKnownLink(std::string_view url) {
    const auto s = scheme(url);
    return s == kWidgetScheme || s == kAppScheme;
}

} // namespace ShellUrl
