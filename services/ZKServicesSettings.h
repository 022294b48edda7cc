#pragma once

#include <string>

// Where the maker's services are reached: settings of the installation, read from the account
// client's configuration file (the same property list). Every service is reached over https only;
// a setting that is empty or not a plain host leaves its service off: no request goes out.
struct ZKServicesSettings {
    std::string newsHost;  // "NewsHost": "host" or "host:port"
    std::string newsToken; // "NewsToken"
    std::string packageHost; // "PackageHost": the other-apps package server, "host" or "host:port"
    // The maker's identity: "SupportEmail", "SubscriptionEmail", "WebSite" (an https address of the
    // site's root, without a trailing "/"), "FacebookPage" (page id), "TwitterAccount" (account
    // name), "YoutubeChannel" ("user/<channel>").
    std::string supportEmail;
    std::string subscriptionEmail;
    std::string webSite;
    std::string facebookPage;
    std::string twitterAccount;
    std::string youtubeChannel;
    // "CAFile": extra authorities (PEM) trusted besides the system's; empty: the system's alone.
    std::string caFile;

    // A missing or unreadable file gives empty settings.
    static ZKServicesSettings read(const std::string& path);
    // Whether the text is a host name or address with an optional port, and nothing more (no
    // scheme, user, path, query or white space), so it cannot redirect a request.
    static bool isPlainHost(const std::string& host);
};
