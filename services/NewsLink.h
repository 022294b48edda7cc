#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which addresses a news button may open. Feeds come from outside, so only web pages open: an
// address without a scheme is taken as "https://" + address; the scheme is read without regard to
// case; only https with a host is answered (its scheme written in lower case). Anything else
// (http, javascript:, file:, data:, no host, spaces or control characters) answers none.
namespace NewsLink {

std::optional<std::string> addressToOpen(std::string_view address);

} // namespace NewsLink
