#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <string>
#include <string_view>

class Bundle;

// The settings resource: the "PreferenceSpecifiers" of Settings.bundle/Root.inApp.plist, one
// dictionary per setting with "Key", "DefaultValue", "Titles" and "Values". A missing or unreadable
// resource is no error: it just has no specifiers. A load is the main thread's; lookups only read,
// so settings objects built on other threads may make them between loads.
class KTSettingsResource {
  public:
    // Read from the main bundle on first use.
    static KTSettingsResource& shared();

    // Reads the specifiers of that bundle, replacing what was read before.
    void loadFromBundle(const Bundle& bundle);

    // The specifier whose "Key" is key; none when there is none.
    Value specifierForKey(std::string_view key) const;
    // The key's "DefaultValue" as a setting's value; none when there is none or it is unusable.
    Value defaultValueForKey(std::string_view key) const;

    // A resource entry as a setting's value: the texts "YES" and "NO" are flags, other texts
    // numbers; a fraction stays a fraction, so a volume of 0.5 is 0.5. None for an entry that is
    // neither a number nor a number's text.
    static Value settingValue(const Value& entry);

  private:
    // Every specifier by its "Key", built whole by the load; of two with one key the first.
    std::map<std::string, Value, std::less<>> byKey_;
};
