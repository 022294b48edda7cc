#include "services/MailLink.h"

#include "platform/cloud/UriEncoding.h"

#include <algorithm>
#include <cctype>

namespace MailLink {

namespace {

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool isBody(std::string_view name) {
    constexpr std::string_view body = "body";
    return std::equal(name.begin(), name.end(), body.begin(), body.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

std::optional<std::string> url(std::string_view address, const std::vector<Field>& fields) {
    if (address.find('@') == std::string_view::npos || address.find('?') != std::string_view::npos ||
        hasLineBreak(address))
        return std::nullopt;
    std::string result = "mailto:" + percentEncode(address, "@");
    char separator = '?';
    for (const Field& field : fields) {
        if (hasLineBreak(field.name) || (!isBody(field.name) && hasLineBreak(field.value))) continue;
        // "@" and ":" may stand in a field as they are, so addresses in "cc" and "bcc" stay legible.
        result += separator + percentEncode(field.name) + '=' + percentEncode(field.value, "@:");
        separator = '&';
    }
    return result;
}

} // namespace MailLink
