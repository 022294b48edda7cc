#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A new mail for the user's mail program, as one "mailto:" address. The address and the fields are
// given as UTF-8 text and percent-encoded here, once. A line break starts a new header line in some
// mail programs, so only the "body" field keeps one: an address holding one, or another control
// character (C0, DEL and C1, NEL and U+2028/U+2029 included, or a byte that is no UTF-8), answers
// none, and any other field holding one is left out.
namespace MailLink {

struct Field {
    std::string name;
    std::string value;
};

// "mailto:<address>?<name>=<value>&…", the fields in their order; none without an "@" in the
// address, or with a "?" (some mail programs read the fields from there) or a control character in it.
std::optional<std::string> url(std::string_view address, const std::vector<Field>& fields);

} // namespace MailLink
