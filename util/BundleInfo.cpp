/*
 * Looks up entries of a bundle's Info dictionary for display and URL handling. The plain lookups
 * leave a missing entry to the caller as an empty optional, while the version text is produced in
 * every case, with or without the commit.
 */
#include "util/BundleInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKLog.h"

namespace BundleInfo {

std::optional<std::string> buildString(const Bundle& bundle) {
    return bundle.infoStringForKey("DTSDKBuild");
}

std::optional<std::string> displayName(const Bundle& bundle) {
    return bundle.infoStringForKey("CFBundleDisplayName");
}

std::optional<std::string> appUrlScheme(const Bundle& bundle) {
    const Value& urlTypes = bundle.infoDictionary()["CFBundleURLTypes"];
    // front() needs an element, so each array is tested before its first entry is read.
    if (urlTypes.array().empty()) return std::nullopt;
    const Value& schemes = urlTypes.array().front()["CFBundleURLSchemes"];
    if (schemes.array().empty() || !schemes.array().front().isText()) return std::nullopt;
    return schemes.array().front().text();
}

std::string fullVersionDescription(const Bundle& bundle) {
    const std::string commit = bundle.infoStringForKey("GitCommitIdentifier").value_or("");
    const auto dash = commit.find('-');
    const std::string head = bundle.localizedString("Version") + ": " + bundle.versionString();
    // Exactly one dash is required: "12-a1b2c3" adds "(a1b2c3)", while "a-b-c" or a missing key
    // gives the head alone.
    if (dash != std::string::npos && commit.find('-', dash + 1) == std::string::npos)
        return head + " (" + commit.substr(dash + 1) + ")";
    ZKLog::log("WARNING::Can't get build version");
    return head;
}

} // namespace BundleInfo
