#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRole.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/KTAppSettings.h"
#include "tests/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct RoleGuard {
    explicit RoleGuard(ProcessRole::Kind kind) { ProcessRole::set(kind); }
    ~RoleGuard() { ProcessRole::set(ProcessRole::Kind::App); }
};

// The standard defaults of this process are one file whichever role a test takes, so the tests
// only ask which domain holds the appearance.
class AppearanceByRole : public ::testing::Test {
  protected:
    ScopedDefaultsKey appearance{"as_app_appearance"};
};

TEST_F(AppearanceByRole, TheWidgetFallsBackToTheGroupSuiteAndTheAppNever) {
    const std::string appDefaults = Paths::userDefaultsFile();
    RoleGuard widget(ProcessRole::Kind::Widget);
    EXPECT_NE(Paths::userDefaultsFile(), appDefaults) << "the widget has a defaults file of its own";
    struct Case {
        ProcessRole::Kind role;
        std::optional<int> own, group;
        std::uint64_t expected;
    };
    using K = ProcessRole::Kind;
    const Case cases[] = {{K::Widget, std::nullopt, 2, 2},
                          {K::Widget, 1, 2, 1},
                          {K::Widget, std::nullopt, std::nullopt, 0},
                          {K::Widget, 0, 2, 0},
                          {K::App, std::nullopt, 2, 0},
                          {K::App, 1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.role == K::App ? "app" : "widget") << " own "
                                        << c.own.value_or(-1) << " group " << c.group.value_or(-1));
        ProcessRole::set(c.role);
        auto set = [](UserDefaults& defaults, std::optional<int> value) {
            if (value)
                defaults.setIntegerForKey(*value, "as_app_appearance");
            else
                defaults.removeObjectForKey("as_app_appearance");
        };
        set(UserDefaults::standard(), c.own);
        set(UserDefaults::suite(kAppGroup), c.group);
        EXPECT_EQ(KTAppSettings::appAppearance(), c.expected);
    }
}

// A widget already running kept the group suite as it read it at its start: the app's later
// choice of Dark reached its reloads only once the widget was started again.
TEST_F(AppearanceByRole, ARunningWidgetTakesEachLookTheAppWritesLater) {
    RoleGuard widget(ProcessRole::Kind::Widget);
    EXPECT_EQ(KTAppSettings::appAppearance(), 0u);
    UserDefaults app(UserDefaults::suite(kAppGroup).path()); // the app's process, writing the same file
    for (const std::uint64_t look : {2, 1, 0}) {
        app.setIntegerForKey(std::int64_t(look), "as_app_appearance");
        EXPECT_EQ(KTAppSettings::appAppearance(), look);
    }
}

TEST_F(AppearanceByRole, TheWidgetWritesItsOwnDefaultsOnly) {
    RoleGuard widget(ProcessRole::Kind::Widget);
    UserDefaults::suite(kAppGroup).setIntegerForKey(1, "as_app_appearance");
    auto settings = ZKTreeItem::create<KTAppSettings>();
    settings->setAppAppearance(2);
    EXPECT_EQ(UserDefaults(UserDefaults::standard().path()).integerForKey("as_app_appearance"), 2);
    EXPECT_EQ(UserDefaults(UserDefaults::suite(kAppGroup).path()).integerForKey("as_app_appearance"), 1);
}

} // namespace
