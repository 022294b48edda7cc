/*
 * Reads the bundled settings list and answers what the default of a setting is. loadFromBundle()
 * fills the specifiers, specifierForKey() searches them, and defaultValueForKey() converts the
 * entry found through settingValue(). What is missing or unusable at a step comes out as none, so
 * an unreadable resource means no defaults rather than an error for the caller.
 */
#include "KTSettingsResource.h"

#include "Bundle.h"
#include "PropertyList.h"
#include "ZKLog.h"

#include <charconv>
#include <cstdint>

namespace {

const char* const kResourceName = "Settings.bundle/Root.inApp.plist";

// The whole text as a number: an integer when it is one, else a real; none for anything else.
Value numberFromText(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    std::int64_t integer = 0;
    // from_chars also succeeds on a mere leading number, so the end must be checked: "25" is an
    // integer, "2.5" stops at the point and is read again as a real, and "25 min" fails both
    // times. An integer too large for 64 bits also goes on to the real.
    if (auto [end, error] = std::from_chars(first, last, integer); error == std::errc() && end == last)
        return integer;
    double real = 0;
    if (auto [end, error] = std::from_chars(first, last, real); error == std::errc() && end == last)
        return real;
    return {};
}

} // namespace

KTSettingsResource& KTSettingsResource::shared() {
    // The load runs on the first call only.
    static KTSettingsResource resource = [] {
        KTSettingsResource loaded;
        loaded.loadFromBundle(Bundle::main());
        return loaded;
    }();
    return resource;
}

void KTSettingsResource::loadFromBundle(const Bundle& bundle) {
    // Cleared before the early returns, so a failed reload leaves nothing of the previous bundle,
    // nor cached answers from it.
    specifiers_.clear();
    found_.clear();
    const auto path = bundle.pathForResource(kResourceName);
    if (!path) return;
    const auto read = PropertyList::readFile(*path);
    if (!read.value) {
        ZKLog::log("WARNING: unreadable settings resource %s: %s", path->c_str(),
                   read.error ? read.error->message.c_str() : "");
        return;
    }
    const Value& specifiers = (*read.value)["PreferenceSpecifiers"];
    if (specifiers.isArray()) specifiers_ = specifiers.array();
}

Value KTSettingsResource::specifierForKey(std::string_view key) {
    // Only hits are cached; an unknown key searches the whole list each time.
    if (auto cached = found_.find(key); cached != found_.end()) return cached->second;
    for (const Value& specifier : specifiers_) {
        if (specifier.isDictionary() && specifier["Key"].isText() && specifier["Key"].text() == key) {
            found_.emplace(std::string(key), specifier);
            return specifier;
        }
    }
    return {};
}

Value KTSettingsResource::defaultValueForKey(std::string_view key) {
    const Value specifier = specifierForKey(key);
    if (specifier.isNone()) return {};
    const Value& entry = specifier["DefaultValue"];
    if (entry.isNone()) return {};
    Value value = settingValue(entry);
    // A setting without a default is normal and returned above; only one that cannot be converted
    // is logged.
    if (value.isNone()) ZKLog::log("WARNING: unusable default of the setting %s", std::string(key).c_str());
    return value;
}

Value KTSettingsResource::settingValue(const Value& entry) {
    if (!entry.isText()) return entry.isNumber() ? entry : Value();
    // The match is exact: "yes" falls through to the number parser and ends as none.
    if (entry.text() == "YES") return true;
    if (entry.text() == "NO") return false;
    return numberFromText(entry.text());
}
