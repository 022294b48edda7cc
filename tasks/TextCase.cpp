/*
 * Lowercases UTF-8 through ICU's UTF-16 strings; the root locale makes "I" become "i" even where
 * the user's language is Turkish.
 */
#include "tasks/TextCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}
} // namespace

namespace TextCase {

std::string lowercased(std::string_view text) {
    std::string result;
    unicode(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

} // namespace TextCase
