#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The pieces of the URL texts other processes send. Texts are taken as they stand: no
// percent-decoding.
namespace ShellUrl {

inline constexpr std::string_view kWidgetScheme = "widget-deeplink";
// The application's own scheme, for API links ("trellune-pro:///api?action=start&id=...").
inline constexpr std::string_view kAppScheme = "trellune-pro";

// The scheme before the first ":", lower-cased; empty when there is no valid one.
std::string scheme(std::string_view url);
// The authority after "scheme://" up to the next "/", "?" or "#"; empty when there is none.
std::string host(std::string_view url);
// The parameters after "///api?": pieces split at "&", each stored as name -> value from its
// first two "="-separated components; a piece without "=" is skipped, a repeated name keeps its
// last value. Nullopt unless the text holds "///api?" exactly once.
std::optional<std::map<std::string, std::string>> apiParameters(std::string_view url);
// Whether the text is a link this application answers (one of the two schemes).
bool isKnownLink(std::string_view url);

} // namespace ShellUrl
