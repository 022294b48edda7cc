#include "services/MailLink.h"

#include "platform/cloud/UriEncoding.h"
#include "util/Utf8.h"

#include <algorithm>
#include <cctype>

namespace MailLink {

namespace {

// A line break (U+2028, U+2029 and NEL among them), or a NUL, which ends the text early in some mail
// programs: what follows would be read apart from what the link showed. A tab may stand in a header.
// A byte that is no UTF-8 counts too: read as Latin-1, 0x85 is a line break.
bool hasControlCharacter(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const Utf8::Character character = Utf8::characterAt(text, position);
        const char32_t c = character.codePoint;
        const bool malformed = c == U'\uFFFD' && character.bytes.size() == 1;
        if (malformed || (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            return true;
        position += character.bytes.size();
    }
    return false;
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
