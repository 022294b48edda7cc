/*
 * Works byte by byte, not by character, so a two-byte UTF-8 character outside `alsoSafe` becomes
 * two escapes.
 */
#include "platform/cloud/UriEncoding.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

std::string percentEncode(std::string_view text, std::string_view alsoSafe) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // The byte is taken as unsigned so that c >> 4 stays within 0 to 15: 0xE9 picks digits 14 and
    // 9, giving "%E9".
    for (unsigned char c : text) {
        if (isUnreserved(c) || alsoSafe.find(char(c)) != std::string_view::npos) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}
