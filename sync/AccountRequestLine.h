#pragma once

#include <optional>
#include <string>
#include <string_view>

// The request frame the account service and the usage tracker share: a GET whose whole content is
// its address, "https://<host><path>?st=<token>" followed by "&<name>=<value>" fields.
namespace AccountRequestLine {

// "https://", host, path, "?st=" and the token.
std::string start(std::string_view host, std::string_view path, std::string_view token);
// Appends the field; the address unchanged when the name or value is empty, none when it is none.
// The value is percent-encoded as a query component (only A-Z a-z 0-9 "-._~" stay literal), so
// "+", "&" or "=" inside it reach the service as typed.
std::optional<std::string> addParamTo(std::optional<std::string> url, std::string_view name,
                                      std::string_view value);
// The address for a log line: the values of the token, password-hash and personal fields are
// replaced, the rest stays readable.
std::string redacted(std::string_view url);

// The current locale's country code ("US"); empty when the locale has none.
std::string countryCode();
// The local time zone's name and its offset from GMT in whole hours, truncated toward zero ("-3").
std::string timeZoneName();
std::string timeZoneHours();

// GETs the address over verified TLS (the system's authorities, or `caFile` alone when set) with
// caches bypassed; the body of any answer that came, none when none came (network failure,
// time-out, refused certificate).
std::optional<std::string> fetch(const std::string& url, const std::string& caFile, long timeoutSeconds);

} // namespace AccountRequestLine
