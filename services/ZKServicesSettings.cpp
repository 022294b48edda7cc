/*
 * Loads the service addresses and identity texts from a property list, and tests whether a text
 * has the characters of a plain host. Reading does not apply that test: hosts are kept as written.
 */
#include "services/ZKServicesSettings.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cctype>

ZKServicesSettings ZKServicesSettings::read(const std::string& path) {
    ZKServicesSettings settings;
    PropertyList::ReadResult file = PropertyList::readFile(path);
    if (!file.value) return settings;
    const Value& values = *file.value;
    settings.newsHost = values["NewsHost"].text();
    settings.newsToken = values["NewsToken"].text();
    settings.packageHost = values["PackageHost"].text();
    settings.caFile = values["CAFile"].text();
    settings.supportEmail = values["SupportEmail"].text();
    settings.subscriptionEmail = values["SubscriptionEmail"].text();
    settings.webSite = values["WebSite"].text();
    settings.facebookPage = values["FacebookPage"].text();
    settings.twitterAccount = values["TwitterAccount"].text();
    settings.youtubeChannel = values["YoutubeChannel"].text();
    return settings;
}

// Goes character by character: "host:8443" and "[::1]:8443" pass, "user@host" fails at the "@".
// The cast is needed because isalnum is undefined for negative char values.
bool ZKServicesSettings::isPlainHost(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
               c == ']';
    });
}
