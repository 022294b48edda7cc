#include "platform/foundation/ZKFunctions.h"

#include "platform/foundation/Bundle.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string_view>
#include <sys/random.h>
#include <unicode/normalizer2.h>
#include <unicode/stringoptions.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unistd.h>

namespace {

// The identifier of this application in resources/Info.plist.
constexpr std::string_view applicationIdentifier = "com.ombrelyn.kettledesk";

void fillRandom(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        ssize_t n = getrandom(bytes + done, count - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // No kernel randomness means identities would collide; nothing sound can go on.
            std::perror("getrandom");
            std::abort();
        }
        done += std::size_t(n);
    }
}

} // namespace

namespace {

// Loading a large tree makes hundreds of thousands of ids: kernel randomness is drawn in blocks.
struct UuidPool {
    std::uint8_t bytes[4096];
    std::size_t used = sizeof bytes;
};
thread_local UuidPool uuidPool;

// A forked child refills first, so parent and child never hand out the same ids. (Asking for the
// process id at every id instead is a system call, a quarter of a large tree's load.)
void emptyUuidPoolInChild() {
    uuidPool.used = sizeof uuidPool.bytes;
}

} // namespace

std::string generateUuid() {
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, &emptyUuidPoolInChild) == 0;
    UuidPool& pool = uuidPool;
    if (pool.used + 16 > sizeof pool.bytes || !forkHandled) {
        fillRandom(pool.bytes, sizeof pool.bytes);
        pool.used = 0;
    }
    std::array<std::uint8_t, 16> b;
    std::memcpy(b.data(), pool.bytes + pool.used, b.size());
    pool.used += b.size();
    return uuidWithBytes(b);
}

std::string uuidWithBytes(std::array<std::uint8_t, 16> b) {
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40); // version 4
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[b[i] >> 4]);
        text.push_back(hex[b[i] & 0x0F]);
    }
    return text;
}

namespace {

bool isValidUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), std::int32_t(text.size()), &status);
    return status != U_INVALID_CHAR_FOUND;
}

} // namespace

std::string validUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string repaired;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), std::int32_t(text.size())))
        .toUTF8String(repaired);
    return repaired;
}

std::string withLineFeeds(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
        } else {
            result += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return result;
}

namespace {

// Each byte that is not part of valid UTF-8 becomes a lone surrogate of its own (no UTF-8 text
// decodes to one), so that it matches only itself while the text around it folds as usual.
icu::UnicodeString unicodeOf(std::string_view text) {
    if (isValidUtf8(text))
        return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::UnicodeString unicode;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    for (int32_t next = 0; next < length;) {
        const int32_t start = next;
        UChar32 character = 0;
        U8_NEXT(bytes, next, length, character);
        if (character >= 0) {
            unicode.append(character);
            continue;
        }
        for (int32_t invalid = start; invalid < next; ++invalid)
            unicode.append(char16_t(0xDC00 + bytes[invalid]));
    }
    return unicode;
}

// Whether both texts are UTF-8: texts that are not are equal only byte for byte (a search still
// folds the valid text around an invalid byte).
bool bothUtf8(std::string_view a, std::string_view b) {
    return isValidUtf8(a) && isValidUtf8(b);
}

// Canonical caseless form: decomposed, folded, then composed again, so that a search never
// matches part of a composed character.
icu::UnicodeString searchForm(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString form = unicodeOf(text);
    if (U_FAILURE(status)) return form.foldCase();
    form = nfd->normalize(form, status).foldCase();
    return nfc->normalize(form, status);
}

} // namespace

bool stringsEqual(std::string_view a, std::string_view b, bool caseSensitive) {
    if (a == b) return true;
    if (caseSensitive || a.empty() || b.empty() || !bothUtf8(a, b)) return false;
    return unicodeOf(a).caseCompare(unicodeOf(b), U_FOLD_CASE_DEFAULT) == 0;
}

bool stringContainsIgnoringCase(std::string_view text, std::string_view part) {
    return stringOccurrenceIgnoringCase(text, part) != TextOccurrence::None;
}

TextOccurrence stringOccurrenceIgnoringCase(std::string_view text, std::string_view part) {
    // `at` is where the part starts (negative: nowhere); `before` reads the character at an index.
    const auto occurrence = [](bool whole, std::ptrdiff_t at, auto before) {
        if (whole) return TextOccurrence::Whole;
        if (at < 0) return TextOccurrence::None;
        if (at == 0) return TextOccurrence::Start;
        return before(at - 1) == ' ' ? TextOccurrence::AfterSpace : TextOccurrence::Inside;
    };
    const icu::UnicodeString haystack = searchForm(text), needle = searchForm(part);
    if (needle.isEmpty()) return haystack.isEmpty() ? TextOccurrence::Whole : TextOccurrence::Start;
    return occurrence(haystack == needle, haystack.indexOf(needle),
                      [&](std::ptrdiff_t i) { return haystack.charAt(int32_t(i)); });
}

bool stringsCanonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!bothUtf8(a, b)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return false;
    return nfc->normalize(unicodeOf(a), status) == nfc->normalize(unicodeOf(b), status) && U_SUCCESS(status);
}

std::string safeString(const std::optional<std::string>& text) {
    return text.value_or(std::string());
}

bool datesEqual(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return !a && !b;
    return std::fabs(*a - *b) < 0.01;
}

bool doublesEqual(double a, double b, double tolerance) {
    return std::fabs(a - b) < tolerance;
}

std::optional<std::string> normalizePath(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    if (!path->empty() && path->front() == '/') return path;
    return "/" + *path;
}

bool pathsEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return false;
    return normalizePath(a) == normalizePath(b);
}

std::string safeFileName(const std::optional<std::string>& text) {
    if (!text) return {};
    std::string result = *text;
    // All ASCII, so replacing bytes never splits a UTF-8 sequence.
    for (char& c : result)
        if (std::string_view("!@#$%^/\\?*|\"<>&").find(c) != std::string_view::npos) c = '_';
    return result;
}

bool KTUtils::isPomodoroApp() {
    static const bool answer = Bundle::main().bundleIdentifier() == applicationIdentifier;
    return answer;
}
