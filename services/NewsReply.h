#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <optional>
#include <string_view>

// Reading the news service's JSON reply into the dictionary the news list merges. The reply comes
// from outside, so it is refused whole when it is not a JSON object, larger than kMaxBytes, not
// valid UTF-8, nested deeper than kMaxDepth, or when "ts" (an object whose "NOW()" is text),
// "newsIDs" or "news" (arrays) has another type. JSON null counts as an absent key. A "NOW()" longer
// than kMaxStampBytes refuses it too: it goes back in the next request's address, and one a server
// refuses would keep every later reply away.
//
// A reply is also refused when "newsIDs" holds more than kMaxNewsIDs elements: the news list checks
// every item against them on the main thread.
//
// What is kept: "ts" with its "NOW()" text, the text elements of "newsIDs", and the first kMaxNews
// object elements of "news" with only their known fields of the right type ("message" and "image"
// null become empty text; other elements and wrongly typed fields are left out). An item keeps its
// first kMaxButtons buttons (each is a widget in the news window) and its first kMaxExceptions
// exceptions. 2 MiB hold hundreds of thousands of each, and whatever is kept is merged on the main
// thread: these bound what one reply can cost it.
namespace NewsReply {

inline constexpr std::size_t kMaxBytes = std::size_t(2) << 20;
inline constexpr int kMaxDepth = 32;
inline constexpr std::size_t kMaxNews = 30; // as many as the cache keeps
inline constexpr std::size_t kMaxNewsIDs = 1000;
inline constexpr std::size_t kMaxButtons = 8;
inline constexpr std::size_t kMaxExceptions = 64;
inline constexpr std::size_t kMaxStampBytes = 256;
inline constexpr const char* kErrorDomain = "NewsReply";

struct Result {
    std::optional<Value> reply; // a dictionary
    std::optional<ZKError> error;
};
Result parse(std::string_view body);

} // namespace NewsReply
