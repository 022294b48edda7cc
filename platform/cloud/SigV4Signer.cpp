/*
 * Signs an HTTP request with AWS Signature Version 4 by appending headers to it. The URL and
 * headers are first reduced to one canonical text, whose hash is signed with a key derived from
 * the secret key. The server rebuilds that text from what it receives, so the URL and the signed
 * headers must not change after signing.
 */
#include "platform/cloud/SigV4Signer.h"

#include "platform/cloud/AWSDates.h"
#include "platform/cloud/Crypto.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

namespace {

struct UrlParts {
    std::string host; // with the port when it is not the scheme's default
    std::string path;
    std::string query;
};

UrlParts splitUrl(const std::string& url) {
    UrlParts parts;
    auto schemeEnd = url.find("://");
    std::string scheme = url.substr(0, schemeEnd);
    auto authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    auto pathStart = url.find_first_of("/?", authorityStart);
    std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    std::transform(authority.begin(), authority.end(), authority.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // HTTP clients leave the scheme's default port out of the Host header, and the signed host
    // must equal the one sent.
    if ((scheme == "https" && authority.ends_with(":443")) ||
        (scheme == "http" && authority.ends_with(":80")))
        authority.erase(authority.rfind(':'));
    parts.host = authority;
    if (pathStart != std::string::npos) {
        auto queryStart = url.find('?', pathStart);
        parts.path = url.substr(pathStart, queryStart - pathStart);
        if (queryStart != std::string::npos) parts.query = url.substr(queryStart + 1);
    }
    if (parts.path.empty()) parts.path = "/";
    return parts;
}

// Sorts by name, then value, and gives a bare name an empty value: "b=2&a" becomes "a=&b=2". The
// parts must arrive percent-encoded, as they are not encoded again here.
std::string canonicalQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::istringstream stream(query);
    for (std::string pair; std::getline(stream, pair, '&');) {
        if (pair.empty()) continue;
        auto equals = pair.find('=');
        pairs.emplace_back(pair.substr(0, equals),
                           equals == std::string::npos ? "" : pair.substr(equals + 1));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string canonical;
    for (const auto& [name, value] : pairs) {
        if (!canonical.empty()) canonical += '&';
        canonical += name + '=' + value;
    }
    return canonical;
}

// Trims the value and folds each run of white space into one space.
std::string canonicalHeaderValue(const std::string& value) {
    std::string folded;
    std::istringstream words(value);
    for (std::string word; words >> word;) {
        if (!folded.empty()) folded += ' ';
        folded += word;
    }
    return folded;
}

// Lower-case name -> canonical value; repeated headers join with ",".
std::map<std::string, std::string> headersToSign(const HttpRequest& request, const std::string& host) {
    // The host is signed although the request's own list need not hold it. The map keeps names
    // sorted, the order that both the canonical request and the list of signed names need.
    std::map<std::string, std::string> headers{{"host", host}};
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        auto [entry, inserted] = headers.try_emplace(lower, canonicalHeaderValue(value));
        // A name seen before keeps its first value and gains the next in request order: "a" then
        // "b" gives "a,b".
        if (!inserted) entry->second += ',' + canonicalHeaderValue(value);
    }
    return headers;
}

std::string signedHeaderNames(const std::map<std::string, std::string>& headers) {
    std::string names;
    for (const auto& entry : headers) {
        if (!names.empty()) names += ';';
        names += entry.first;
    }
    return names;
}

} // namespace

SigV4Signer::SigV4Signer(std::string region, std::string service)
    : region_(std::move(region)), service_(std::move(service)) {}

std::string SigV4Signer::canonicalRequest(const HttpRequest& request, const std::string& payloadHash) const {
    UrlParts url = splitUrl(request.url);
    auto headers = headersToSign(request, url.host);
    std::string canonical = request.method + '\n' + url.path + '\n' + canonicalQuery(url.query) + '\n';
    for (const auto& [name, value] : headers)
        canonical += name + ':' + value + '\n';
    // Each header line already ends in a newline, so this one makes the blank line that closes the
    // header block.
    canonical += '\n' + signedHeaderNames(headers) + '\n' + payloadHash;
    return canonical;
}

// Call it once per request, after the URL and all other headers are set: a second call would
// append a second set of signing headers.
void SigV4Signer::sign(HttpRequest& request, const AWSCredentials& credentials,
                       const std::string& payloadHash, double time) const {
    std::string timestamp = AWSDates::amzDate(time);
    // The leading eight characters are the calendar day. Scope and key both take it from this
    // timestamp, so they cannot disagree around midnight.
    std::string day = timestamp.substr(0, 8);
    // These headers are added before the canonical request is built, so the signature covers them
    // too.
    request.headers.emplace_back("X-Amz-Date", timestamp);
    request.headers.emplace_back("X-Amz-Content-SHA256", payloadHash);
    if (!credentials.sessionToken.empty())
        request.headers.emplace_back("X-Amz-Security-Token", credentials.sessionToken);

    std::string scope = day + '/' + region_ + '/' + service_ + "/aws4_request";
    std::string stringToSign = "AWS4-HMAC-SHA256\n" + timestamp + '\n' + scope + '\n' +
                               Crypto::sha256Hex(canonicalRequest(request, payloadHash));
    // Each HMAC result is the key of the next step, which ties the final key to one day, region
    // and service. Changing the order gives another signature; only the last result is turned into
    // hex.
    std::string key = Crypto::hmacSha256("AWS4" + credentials.secretKey, day);
    key = Crypto::hmacSha256(key, region_);
    key = Crypto::hmacSha256(key, service_);
    key = Crypto::hmacSha256(key, "aws4_request");
    std::string signature = Crypto::hex(Crypto::hmacSha256(key, stringToSign));

    // Collected before Authorization is appended, so the names listed are exactly those in the
    // canonical request, and the signature does not have to cover itself.
    auto headers = headersToSign(request, splitUrl(request.url).host);
    request.headers.emplace_back(
        "Authorization", "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId + '/' + scope +
                             ", SignedHeaders=" + signedHeaderNames(headers) + ", Signature=" + signature);
}
