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

// The app group whose suite the settings write the appearance to.
inline constexpr const char* kAppGroup = "7HJ2P9QL3C.group.com.ombrelyn.kettledesk";

// The process's standard defaults and the app group's suite outlive every test of the program:
// a test that stores `key` in them starts and ends with it in neither.
class ScopedDefaultsKey {
  public:
    explicit ScopedDefaultsKey(std::string key);
    ~ScopedDefaultsKey();
    ScopedDefaultsKey(const ScopedDefaultsKey&) = delete;
    ScopedDefaultsKey& operator=(const ScopedDefaultsKey&) = delete;

  private:
    void remove() const;
    std::string key_;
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
