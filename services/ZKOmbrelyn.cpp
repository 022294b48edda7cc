/*
 * Answers questions about the maker's pages and addresses from one settings object and composes
 * the support mail. The mail runs through supportSubject, which gathers the machine's details,
 * then mailtoURL and last openUrl. Until setSettings is called the accessors read default
 * settings; no address is kept, so each call uses the settings of the moment.
 */
#include "services/ZKOmbrelyn.h"

#include "platform/cloud/UriEncoding.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Workspace.h"
#include "services/MailLink.h"
#include "services/ZKService.h"

#include <sys/utsname.h>

namespace {

// Created on first use and afterwards only assigned to, so references handed out by settings() or
// supportEmail() stay valid and show later changes.
ZKServicesSettings& current() {
    static ZKServicesSettings settings;
    return settings;
}

std::optional<std::string> sitePage(const char* path) {
    if (current().webSite.rfind("https://", 0) != 0) return std::nullopt;
    return current().webSite + path;
}

} // namespace

void ZKOmbrelyn::setSettings(ZKServicesSettings settings) {
    current() = std::move(settings);
}

const ZKServicesSettings& ZKOmbrelyn::settings() {
    return current();
}

const std::string& ZKOmbrelyn::supportEmail() {
    return current().supportEmail;
}

const std::string& ZKOmbrelyn::subscriptionEmail() {
    return current().subscriptionEmail;
}

std::optional<std::string> ZKOmbrelyn::urlWithType(std::int64_t type) {
    switch (type) {
    case 0:
        if (current().facebookPage.empty()) return std::nullopt;
        return ZKFaceBookService().urlWithLastComponents(percentEncode(current().facebookPage));
    case 1:
        if (current().twitterAccount.empty()) return std::nullopt;
        return ZKTwitterService().urlWithLastComponents(percentEncode(current().twitterAccount));
    case 2:
        if (current().youtubeChannel.empty()) return std::nullopt;
        return ZKYoutubeService().urlWithLastComponents(percentEncode(current().youtubeChannel, "/"));
    case 3:
        return sitePage("");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> ZKOmbrelyn::termOfUseURL() {
    return sitePage("/terms-of-use.html");
}

std::optional<std::string> ZKOmbrelyn::privacyPolicyURL() {
    return sitePage("/privacy-policy.html");
}

std::optional<std::string> ZKOmbrelyn::FAQURL() {
    return sitePage("");
}

std::string ZKOmbrelyn::supportSubject(const std::string& appName, const std::string& appVersion,
                                       const std::string& machine, const std::string& osName,
                                       const std::string& osVersion, const std::string& locale) {
    // For example "Question about App 2.1 (x86_64; Linux 6.1; en_US; Pro)"; the word "Pro" is
    // fixed.
    return "Question about " + appName + " " + appVersion + " (" + machine + "; " + osName + " " + osVersion + "; " +
           locale + "; Pro)";
}

std::string ZKOmbrelyn::supportSubject(const std::string& appName, const std::string& appVersion) {
    // Zeroed first, so if uname fails the fields read as empty text and the subject can still be
    // built.
    utsname system{};
    uname(&system);
    return supportSubject(appName, appVersion, system.machine, system.sysname, system.release,
                          Calendar::messagesLocaleId());
}

std::string ZKOmbrelyn::mailtoURL(const std::string& address, const std::string& subject, const std::string& body) {
    return MailLink::url(address, {{"Subject", subject}, {"body", body}}).value_or(std::string());
}

bool ZKOmbrelyn::supportWithCustomAppName(const std::string& appName, const std::string& appVersion) {
    const std::string url = mailtoURL(supportEmail(), supportSubject(appName, appVersion), "");
    // An address that MailLink refuses arrives here as empty text; openUrl is then not called and
    // the result is false.
    return !url.empty() && openUrl(url);
}
