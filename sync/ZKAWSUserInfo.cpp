/*
 * Normalises the texts of an account record and hashes its password. The setters for email,
 * password, name and country pass their input through removeNewLinesAndCut; setEmail lowercases
 * first, and setPassword hashes the cleaned text with MD5Digest and keeps only the digest.
 * constantTimeEquals stands apart, for comparing such digests.
 */
#include "sync/ZKAWSUserInfo.h"

#include "tasks/TextCase.h"

#include <algorithm>
#include <cstdio>
#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <vector>

namespace {

constexpr std::size_t kMaxUtf16Units = 254;

bool isLineBreak(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The code point starting at `offset` and the offset after it.
UChar32 codePointAt(std::string_view text, std::int32_t& offset) {
    UChar32 c;
    // U8_NEXT moves the offset on even over malformed bytes and yields a negative value for them,
    // so the caller's loop ends and such input counts as one unit, not as a line break.
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, std::int32_t(text.size()), c);
    return c;
}

} // namespace

std::string removeNewLinesAndCut(std::string_view text) {
    std::string withoutFeeds;
    withoutFeeds.reserve(text.size());
    // Dropping single bytes is enough, since 0x0A never occurs inside a longer UTF-8 sequence.
    // Other breaks survive in the middle: "\r\na\r\nb" ends as "a\rb".
    std::copy_if(text.begin(), text.end(), std::back_inserter(withoutFeeds),
                 [](char c) { return c != '\n'; });

    // Offsets of each code point, to trim line breaks from both ends.
    std::vector<std::pair<std::int32_t, UChar32>> points;
    for (std::int32_t offset = 0; offset < std::int32_t(withoutFeeds.size());) {
        std::int32_t start = offset;
        points.emplace_back(start, codePointAt(withoutFeeds, offset));
    }
    std::size_t first = 0, last = points.size();
    while (first < last && isLineBreak(points[first].second))
        ++first;
    while (last > first && isLineBreak(points[last - 1].second))
        --last;

    // A code point above U+FFFF costs two units: after 253 letters an emoji would make 255, so it
    // is left out whole.
    std::size_t units = 0, end = first;
    for (; end < last; ++end) {
        std::size_t width = points[end].second > 0xFFFF ? 2 : 1;
        if (units + width > kMaxUtf16Units) break;
        units += width;
    }
    if (first == end) return {};
    std::int32_t from = points[first].first;
    std::int32_t to = end < points.size() ? points[end].first : std::int32_t(withoutFeeds.size());
    return withoutFeeds.substr(from, to - from);
}

std::string MD5Digest(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // The loop visits each byte pair even after a mismatch; leaving early would let the time tell
    // where it lies.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

ZKAWSUserInfo ZKAWSUserInfo::uiWithEmailPwd(std::string_view email,
                                            std::optional<std::string_view> password) {
    ZKAWSUserInfo info;
    info.setEmail(email);
    info.setPassword(password);
    return info;
}

void ZKAWSUserInfo::setEmail(std::string_view email) {
    // Lowercasing first applies the limit to the final text, whose length may differ.
    email_ = removeNewLinesAndCut(TextCase::lowercased(email));
}

void ZKAWSUserInfo::setPassword(std::optional<std::string_view> password) {
    if (!password) {
        pswdHash_.reset();
        return;
    }
    // Cleaning comes before hashing, so a change to removeNewLinesAndCut could alter the hash of
    // an existing password and stop it matching.
    pswdHash_ = MD5Digest(removeNewLinesAndCut(*password));
}

void ZKAWSUserInfo::setName(std::string_view name) {
    name_ = removeNewLinesAndCut(name);
}

void ZKAWSUserInfo::setCountry(std::string_view country) {
    country_ = removeNewLinesAndCut(country);
}
