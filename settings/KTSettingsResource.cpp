/*
 * Reads the preference specifiers of a settings bundle into a table by key, then answers lookups
 * with a whole specifier or with its default turned into a boolean or number. The shared instance
 * loads the main bundle on first use, and a later load replaces the table.
 */
#include "settings/KTSettingsResource.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ZKLog.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

const char* const kResourceName = "Settings.bundle/Root.inApp.plist";

// Text read as a number the way its integer value reads it: leading white space, an optional sign,
// then the number up to the first other character ("+5", " 25", "25 min"); an integer when it has
// no fraction. Text without such a number ("often", "nan", "inf") is none.
Value numberFromText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The sign is taken off by hand because std::from_chars rejects a leading plus.
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Demanding a digit or point here also stops "nan" and "inf", which from_chars would accept as
    // doubles, and a second sign as in "--5".
    if (i == text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) return {};
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double real = 0;
    const auto [realEnd, realError] = std::from_chars(first, last, real, std::chars_format::fixed);
    if (realError != std::errc() || !std::isfinite(real)) return {};
    std::int64_t integer = 0;
    // The integer wins only if both parses stop at the same place: "-12" gives the integer -12,
    // but for "2.5" the integer parse stops at the point, so 2.5 is returned. Digits too large for
    // 64 bits also fall back to the double.
    const auto [integerEnd, integerError] = std::from_chars(first, last, integer);
    if (integerError == std::errc() && integerEnd == realEnd) return negative ? -integer : integer;
    return negative ? -real : real;
}

} // namespace

KTSettingsResource& KTSettingsResource::shared() {
    static KTSettingsResource resource = [] {
        KTSettingsResource loaded;
        loaded.loadFromBundle(Bundle::main());
        return loaded;
    }();
    return resource;
}

void KTSettingsResource::loadFromBundle(const Bundle& bundle) {
    // Cleared before any early return, so a failed load leaves an empty table and not the previous
    // bundle's entries.
    byKey_.clear();
    const auto path = bundle.pathForResource(kResourceName);
    if (!path) return;
    const auto read = PropertyList::readFile(*path);
    if (!read.value) {
        ZKLog::log("WARNING: unreadable settings resource %s: %s", path->c_str(),
                   read.error ? read.error->message.c_str() : "");
        return;
    }
    const Value& specifiers = (*read.value)["PreferenceSpecifiers"];
    if (!specifiers.isArray()) return;
    // Entries without a text "Key" are skipped, and emplace keeps the first of any duplicates.
    for (const Value& specifier : specifiers.array())
        if (specifier.isDictionary() && specifier["Key"].isText()) byKey_.emplace(specifier["Key"].text(), specifier);
}

Value KTSettingsResource::specifierForKey(std::string_view key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? Value() : found->second;
}

Value KTSettingsResource::defaultValueForKey(std::string_view key) const {
    const Value specifier = specifierForKey(key);
    if (specifier.isNone()) return {};
    const Value& entry = specifier["DefaultValue"];
    if (entry.isNone()) return {};
    Value value = settingValue(entry);
    // Logged only when an entry exists but cannot be converted; a missing specifier or default
    // returns none silently.
    if (value.isNone()) ZKLog::log("WARNING: unusable default of the setting %s", std::string(key).c_str());
    return value;
}

Value KTSettingsResource::settingValue(const Value& entry) {
    if (!entry.isText()) return entry.isNumber() && std::isfinite(entry.toDouble()) ? entry : Value();
    // The match is exact: "yes" goes on to the number parser and comes back as none.
    if (entry.text() == "YES") return true;
    if (entry.text() == "NO") return false;
    return numberFromText(entry.text());
}
