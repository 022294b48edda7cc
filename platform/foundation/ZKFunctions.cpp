#include "ZKFunctions.h"

#include <sys/random.h>
#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Bundle.h"

namespace {

// The identifier of this application in resources/Info.plist.
constexpr std::string_view applicationIdentifier = "com.ombrelyn.kettledesk";

void fillRandom(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        ssize_t n = getrandom(bytes + done, count - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // No kernel randomness means identities would collide; nothing sound can go on.
            std::perror("getrandom");
            std::abort();
        }
        done += std::size_t(n);
    }
}

}  // namespace

std::string generateUuid() {
    std::uint8_t b[16];
    fillRandom(b, sizeof b);
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool stringsEqual(std::string_view a, std::string_view b, bool caseSensitive) {
    if (a == b) return true;
    if (caseSensitive || a.empty() || b.empty()) return false;
    const auto ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), int32_t(a.size())));
    const auto ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), int32_t(b.size())));
    return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

std::string safeString(const std::optional<std::string>& text) { return text.value_or(std::string()); }

bool datesEqual(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return !a && !b;
    return std::fabs(*a - *b) < 0.01;
}

bool doublesEqual(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

std::optional<std::string> normalizePath(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    if (!path->empty() && path->front() == '/') return path;
    return "/" + *path;
}

bool pathsEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return false;
    return normalizePath(a) == normalizePath(b);
}

std::string safeFileName(const std::optional<std::string>& text) {
    if (!text) return {};
    std::string result = *text;
    // All ASCII, so replacing bytes never splits a UTF-8 sequence.
    for (char& c : result)
        if (std::string_view("!@#$%^/\\?*|\"<>&").find(c) != std::string_view::npos) c = '_';
    return result;
}

bool KTUtils::isPomodoroApp() {
    static const bool answer = Bundle::main().bundleIdentifier() == applicationIdentifier;
    return answer;
}
