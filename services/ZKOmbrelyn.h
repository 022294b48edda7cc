#pragma once

#include "services/ZKServicesSettings.h"

#include <cstdint>
#include <optional>
#include <string>

// What the application says about its maker: the follow-us pages, the support and newsletter
// addresses, the support mail, and the terms, privacy and questions pages. All from the services'
// settings; an empty setting gives no address and opens nothing.
class ZKOmbrelyn {
  public:
    // The settings every call reads; set once at start-up (and by each test).
    static void setSettings(ZKServicesSettings settings);
    static const ZKServicesSettings& settings();

    static const std::string& supportEmail();
    static const std::string& subscriptionEmail();
    // 0 the Facebook page, 1 the Twitter account, 2 the YouTube channel, 3 the web site; none for
    // any other type or an empty setting.
    static std::optional<std::string> urlWithType(std::int64_t type);
    // The web site's pages; none without a web site.
    static std::optional<std::string> termOfUseURL();
    static std::optional<std::string> privacyPolicyURL();
    static std::optional<std::string> FAQURL();

    // "Question about <name> <version> (<machine>; <os name> <os version>; <locale>; Pro)"
    static std::string supportSubject(const std::string& appName, const std::string& appVersion,
                                      const std::string& machine, const std::string& osName,
                                      const std::string& osVersion, const std::string& locale);
    // The same with this machine's values.
    static std::string supportSubject(const std::string& appName, const std::string& appVersion);
    // "mailto:<address>?Subject=<subject>&body=<body>" as MailLink makes it (a subject with a line
    // break is left out); empty for an address it refuses.
    static std::string mailtoURL(const std::string& address, const std::string& subject, const std::string& body);
    // Opens a new mail to the support address in the user's mail program; nothing without one.
    static bool supportWithCustomAppName(const std::string& appName, const std::string& appVersion);
};
