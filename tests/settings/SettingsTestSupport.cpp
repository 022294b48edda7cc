/*
 * Gives the settings tests a private home for user defaults, a replaceable settings resource,
 * removable defaults keys and a fixed locale. The scoped types change state shared by the whole
 * program, and their destructors return it to a fixed state, not to the one before. Two overrides
 * of the same resource, key or locale must therefore not overlap.
 */
#include "tests/settings/SettingsTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Every test of this program keeps its user defaults in one private home.
class HomeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { home_.emplace(); }
    void TearDown() override { home_.reset(); }

  private:
    std::optional<TemporaryHome> home_;
};

// Registered during static initialisation, before any test runs. GoogleTest takes ownership of the
// environment, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const homeEnvironment =
    ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

} // namespace

ScopedSettingsResource::ScopedSettingsResource(const std::optional<Value::Array>& specifiers) {
    if (specifiers) {
        const std::string folder = folder_.path() + "/Settings.bundle";
        std::filesystem::create_directories(folder);
        auto error = PropertyList::writeBinaryFile(folder + "/Root.inApp.plist",
                                                   Value::Dictionary{{"PreferenceSpecifiers", *specifiers}});
        // ADD_FAILURE also works in a constructor, where the ASSERT macros cannot be used because
        // they return.
        if (error) ADD_FAILURE() << "cannot write the settings resource: " << error->message;
    }
    KTAppSettings::loadSettingsResourceFromBundle(Bundle(folder_.path()));
}

ScopedSettingsResource::~ScopedSettingsResource() {
    // folder_ is destroyed only after this body, so the main resource is loaded before the
    // temporary folder goes away.
    KTAppSettings::loadSettingsResourceFromBundle(Bundle::main());
}

ScopedDefaultsKey::ScopedDefaultsKey(std::string key) : key_(std::move(key)) {
    remove();
}

ScopedDefaultsKey::~ScopedDefaultsKey() {
    remove();
}

void ScopedDefaultsKey::remove() const {
    // The appearance is written to the standard defaults and to the app group, so a key has to be
    // removed from both.
    UserDefaults::standard().removeObjectForKey(key_);
    UserDefaults::suite(kAppGroup).removeObjectForKey(key_);
}

Value specifier(const std::string& key, const Value& defaultValue, const Value::Array& titles,
                const Value::Array& values) {
    Value::Dictionary d{{"Key", key}};
    // An empty argument leaves its field out, so Value() describes a key without a default, not
    // one whose default is empty.
    if (!defaultValue.isNone()) d["DefaultValue"] = defaultValue;
    if (!titles.empty()) d["Titles"] = titles;
    if (!values.empty()) d["Values"] = values;
    return d;
}

ScopedLocale::ScopedLocale(const std::string& localeId) {
    Calendar::setLocaleOverride(localeId);
}
ScopedLocale::~ScopedLocale() {
    Calendar::setLocaleOverride(std::nullopt);
}

std::string describe(const Value& value) {
    return value.debugDescription();
}
