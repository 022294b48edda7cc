/*
 * Builds the GET addresses for the account requests, supplies the locale and time zone values,
 * prepares addresses for the log and sends them. An address begins with start and grows by passing
 * through addParamTo, which hands a missing address on as missing, so calls can be chained and
 * checked once at the end.
 */
#include "sync/AccountRequestLine.h"

#include "platform/cloud/HttpClient.h"
#include "platform/cloud/UriEncoding.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <array>
#include <unicode/locid.h>

namespace AccountRequestLine {

namespace {

// Fields whose values are secrets or personal data: kept out of every log line.
constexpr std::array<std::string_view, 8> kSecretFields{"st",    "hash", "ohash", "nhash",
                                                        "email", "name", "tkn",   "acc"};

} // namespace

// The token goes in as given, unlike the values added later, and the path must bring its own
// leading slash.
std::string start(std::string_view host, std::string_view path, std::string_view token) {
    std::string url = "https://";
    url.append(host).append(path).append("?st=").append(token);
    return url;
}

std::optional<std::string> addParamTo(std::optional<std::string> url, std::string_view name,
                                      std::string_view value) {
    if (!url) return std::nullopt;
    if (name.empty() || value.empty()) return url;
    url->append("&").append(name).append("=").append(percentEncode(value));
    return url;
}

// Walks the query field by field, with position on the "?" or "&" before each, so the separators
// are copied as they were: "?st=abc&v=1" becomes "?st=<redacted>&v=1". A name outside
// kSecretFields is copied with its value, so a new private field must be listed there.
std::string redacted(std::string_view url) {
    std::string result;
    std::size_t query = url.find('?');
    if (query == std::string_view::npos) return std::string(url);
    result.append(url.substr(0, query));
    std::size_t position = query;
    while (position < url.size()) {
        char separator = url[position];
        std::size_t end = url.find('&', position + 1);
        if (end == std::string_view::npos) end = url.size();
        std::string_view field = url.substr(position + 1, end - position - 1);
        std::string_view name = field.substr(0, field.find('='));
        result += separator;
        // True only when the field has an "="; a bare name has no value to hide.
        if (field.size() > name.size() &&
            std::find(kSecretFields.begin(), kSecretFields.end(), name) != kSecretFields.end())
            result.append(name).append("=<redacted>");
        else
            result.append(field);
        position = end;
    }
    return result;
}

std::string countryCode() {
    return icu::Locale(Calendar::current()->localeId().c_str()).getCountry();
}

std::string timeZoneName() {
    return Calendar::current()->timeZoneId();
}

std::string timeZoneHours() {
    long seconds = Calendar::current()->secondsFromGMT(Clock::now());
    // The offset is the one in force now, so daylight saving counts. 19800 seconds, five and a
    // half hours, gives "5".
    return std::to_string(seconds / 3600);
}

std::optional<std::string> fetch(const std::string& url, const std::string& caFile, long timeoutSeconds) {
    ClientConfiguration configuration;
    configuration.caFile = caFile;
    // Connecting may not take longer than the whole request is allowed.
    configuration.connectTimeoutSeconds = std::min(configuration.connectTimeoutSeconds, timeoutSeconds);
    configuration.stallTimeoutSeconds = timeoutSeconds;
    configuration.requestTimeoutSeconds = timeoutSeconds;
    // A new connection per request, as each request had a session of its own.
    HttpClient client(configuration);
    HttpResponse response = client.send({"GET", url, {}, {}, {}});
    // Only a failed transfer gives none; an answer with an error status still returns its body.
    if (!response.transportError.empty()) return std::nullopt;
    return response.body;
}

} // namespace AccountRequestLine
