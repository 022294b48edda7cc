#pragma once

#include "platform/foundation/Value.h"
#include "settings/KTAppSettings.h"
#include "tests/support/TemporaryFolder.h"

#include <optional>
#include <string>

// Points the settings at a resource of the test's own (none: no resource file at all) and back at
// the shipped resource when it goes.
class ScopedSettingsResource {
  public:
    explicit ScopedSettingsResource(const std::optional<Value::Array>& specifiers);
    ~ScopedSettingsResource();
    ScopedSettingsResource(const ScopedSettingsResource&) = delete;
    ScopedSettingsResource& operator=(const ScopedSettingsResource&) = delete;

  private:
    TemporaryFolder folder_;
};

// A resource specifier with a default and, optionally, titles and values.
Value specifier(const std::string& key, const Value& defaultValue, const Value::Array& titles = {},
                const Value::Array& values = {});

// Pins the user's locale for the life of a test.
class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string& localeId);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
};

// A value as text, for readable failures in tables.
std::string describe(const Value& value);
