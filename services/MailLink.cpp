#include "services/MailLink.h"

#include "platform/cloud/UriEncoding.h"

#include <algorithm>
#include <cctype>

namespace MailLink {

namespace {

// A line break, or a NUL, which ends the text early in some mail programs: what follows would be
// read apart from what the link showed. A tab may stand in a header.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

bool isBody(std::string_view name) {
    constexpr std::string_view body = "body";
    return std::equal(name.begin(), name.end(), body.begin(), body.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

std::optional<std::string> url(std::string_view address, const std::vector<Field>& fields) {
    if (address.find('@') == std::string_view::npos || address.find('?') != std::string_view::npos ||
        hasControlCharacter(address))
        return std::nullopt;
    std::string result = "mailto:" + percentEncode(address, "@");
    char separator = '?';
    for (const Field& field : fields) {
        if (hasControlCharacter(field.name) || (!isBody(field.name) && hasControlCharacter(field.value)))
            continue;
        // "@" and ":" may stand in a field as they are, so addresses in "cc" and "bcc" stay legible.
        result += separator + percentEncode(field.name) + '=' + percentEncode(field.value, "@:");
        separator = '&';
    }
    return result;
}

} // namespace MailLink
