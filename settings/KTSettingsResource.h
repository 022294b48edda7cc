#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <string>
#include <string_view>

class Bundle;

// The settings resource: the "PreferenceSpecifiers" of Settings.bundle/Root.inApp.plist, one
// dictionary per setting with "Key", "DefaultValue", "Titles" and "Values". A missing or unreadable
// resource is no error: it just has no specifiers. Main thread only.
class KTSettingsResource {
  public:
    // Read from the main bundle on first use.
    static KTSettingsResource& shared();

    // Reads the specifiers of that bundle, replacing what was read before.
    void loadFromBundle(const Bundle& bundle);

    // The specifier whose "Key" is key; none when there is none.
    Value specifierForKey(std::string_view key);
    // The key's "DefaultValue" as a setting's value; none when there is none or it is unusable.
    Value defaultValueForKey(std::string_view key);

    // A resource entry as a setting's value: the texts "YES" and "NO" are flags, other texts
    // numbers; a fraction stays a fraction, so a volume of 0.5 is 0.5. None for an entry that is
    // neither a number nor a number's text.
    static Value settingValue(const Value& entry);

  private:
    Value::Array specifiers_;
    std::map<std::string, Value, std::less<>> found_; // specifiers already looked up, by key
};
