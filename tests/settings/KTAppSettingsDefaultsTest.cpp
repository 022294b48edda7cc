/*
 * Checks what a new KTAppSettings holds before the user changes anything. Its values come from the
 * class itself, from fallbacks for unusable numbers and from the defaults of the settings
 * resource. ScopedSettingsResource swaps that resource for the whole class, so it has to be made
 * before the settings item that should read it. Tests without one work with the main bundle's
 * resource, which the helper's destructor loads again. The last tests look at the sub-items the
 * settings make for themselves and at the order of the stored keys.
 */
#include "settings/KTAppSettings.h"
#include "tests/settings/SettingsTestSupport.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row of a table of defaults. The key is a plain pointer, which is enough for string literals
// because they live as long as the program.
struct Expected {
    const char* key;
    Value value;
};

// EXPECT does not leave the loop, so one run reports every wrong key, each named by its trace.
void expectValues(const KTAppSettings& settings, const std::vector<Expected>& table) {
    for (const auto& [key, value] : table) {
        SCOPED_TRACE(key);
        const Value actual = settings.valueForKey(key);
        EXPECT_TRUE(actual == value) << describe(actual) << " instead of " << describe(value);
    }
}

TEST(KTAppSettingsDefaults, WithoutResourceTheClassValuesAndFallbacksApply) {
    // nullopt writes no plist, so the class finds no defaults to read. The object must still be
    // alive when the settings are created.
    ScopedSettingsResource none(std::nullopt);
    auto settings = ZKTreeItem::create<KTAppSettings>();

    // This ID is a fixed word and not the class name, unlike the IDs of the sub-items checked
    // further down.
    EXPECT_EQ(settings->ID(), "settings");
    EXPECT_TRUE(settings->isGroup());
    // Most lengths are 0 without a resource, but a few keys have a fallback: the period count
    // reads 3 and the two end sounds read 101. Value() stands for no value at all, so no custom
    // sound is set.
    expectValues(*settings, {
                                {"pomodoroLenght", 0},
                                {"restTime", 0},
                                {"bigRestTime", 0},
                                {"pomodorosInPeriodCount", 3},
                                {"pomodorosPerDay", 0},
                                {"frequency", 1},
                                {"chronometrOnBreakEnabled", false},
                                {"maxPauseTimeInterval", std::numeric_limits<std::uint64_t>::max()},
                                {"soundPomodoroFinishedIndex", 101},
                                {"soundRestFinishedIndex", 101},
                                {"runOnStart", false},
                                {"soundNotificationAboutFinishOSX", true},
                                {"showTimerInStatusBarOSX", true},
                                {"isAutorepeatEnabled", false},
                                {"autorepeatMode", 0},
                                {"notifyAboutFinishOnOSX", true},
                                {"needReceveNewsAndOffers", true},
                                {"isDefaultTaskVisible", true},
                                {"resetRoundIfRestIsMoreThatBigRest", true},
                                {"showTaskProgressLabel", true},
                                {"workSoonFinishSoundIndex1", -1},
                                {"workSoonFinishNotificationInterval2", 1},
                                {"restSoonFinishSoundIndex2", -1},
                                {"backgroundWorkSoundIndex", -1},
                                {"backgroundWorkCustomSound", Value()},
                                {"backgroundWorkSoundVolume", 1.0},
                            });
}

TEST(KTAppSettingsDefaults, ShippedResourceGivesWhatAUserExpects) {
    auto settings = ZKTreeItem::create<KTAppSettings>();

    // The period count is 4 here and 3 in the test above, and the work length 25 instead of 0, so
    // these numbers can only have come from the resource.
    expectValues(*settings, {
                                {"pomodoroLenght", 25},
                                {"restTime", 5},
                                {"bigRestTime", 15},
                                {"pomodorosInPeriodCount", 4},
                                {"pomodorosPerDay", 8},
                                {"chronometrSoundEnabled", false},
                                {"chronometrOnBreakEnabled", false},
                                {"frequency", 1},
                                {"soundPomodoroFinishedIndex", 101},
                                {"soundRestFinishedIndex", 101},
                                {"notifyAboutFinishOnOSX", true},
                                {"isAutorepeatEnabled", false},
                                {"isDefaultTaskVisible", true},
                                {"runOnStart", false},
                            });
    // Fractions survive the resource (they were cut to whole numbers once).
    EXPECT_FLOAT_EQ(settings->chronometerVolume(), 0.5f);
    EXPECT_FLOAT_EQ(settings->notificationsVolume(), 0.7f);
}

TEST(KTAppSettingsDefaults, ResourceValuesAreConvertedAndSomeAreOverruled) {
    // The rows mix kinds on purpose: "YES", "0.5" and "50" are text that must become a flag, a
    // float and an integer. The entry that is plain text is no dictionary and must not stop the
    // rows after it.
    ScopedSettingsResource resource(Value::Array{
        specifier("showTimerInStatusBarOSX", "NO"),
        specifier("soundNotificationAboutFinishOSX", "NO"),
        specifier("runOnStart", "YES"),
        specifier("chronometerVolume", "0.5"),
        specifier("notificationsVolume", 0.25),
        specifier("pomodoroLenght", "50"),
        specifier("restTime", 7.9),
        Value("not a specifier"),
        specifier("restTime", 9), // a key listed again: the first holds
        specifier("pomodorosInPeriodCount", "0"),
        specifier("soundRestFinishedIndex", 5),
        specifier("frequency", "often"),
        specifier("workTypesManager", 1),
    });
    auto settings = ZKTreeItem::create<KTAppSettings>();

    // The resource says NO for this key and the next, yet both read true: a resource cannot switch
    // them off.
    EXPECT_TRUE(settings->showTimerInStatusBarOSX());
    EXPECT_TRUE(settings->soundNotificationAboutFinishOSX());
    EXPECT_TRUE(settings->runOnStart());
    EXPECT_FLOAT_EQ(settings->chronometerVolume(), 0.5f);
    EXPECT_FLOAT_EQ(settings->notificationsVolume(), 0.25f);
    EXPECT_EQ(settings->pomodoroLenght(), 50u);
    EXPECT_EQ(settings->restTime(), 7u); // whole minutes
    // A period of 0 is not taken, so the 3 that applies without a resource stays.
    EXPECT_EQ(settings->pomodorosInPeriodCount(), 3u);
    EXPECT_EQ(settings->soundRestFinishedIndex(), 106u); // an old sound number, migrated
    EXPECT_EQ(settings->frequency(), 1);                 // not a number: no default
    // The number given for this key must not replace the manager that the settings made for
    // themselves.
    ASSERT_NE(settings->workTypesManager(), nullptr);
}

// Text defaults took "nan" and "inf" and read " 25" and "+5" as nothing.
TEST(KTAppSettingsDefaults, TextDefaultsReadAsTheirNumberAndNeverAsNonFinite) {
    struct Case {
        Value stored;
        std::uint64_t minutes;
    };
    // Leading blanks and a plus sign are accepted, and reading stops after the number, so "30
    // minutes" gives 30. The text forms of nan and inf, and a stored NaN, count as no default.
    const std::vector<Case> cases = {{" 25", 25}, {"+5", 5},    {"30 minutes", 30},       {"nan", 42},
                                     {"inf", 42}, {"-inf", 42}, {Value(std::nan("")), 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.stored));
        // Declared before the item and inside the loop, so each case loads its own resource and
        // the item is destroyed first.
        ScopedSettingsResource resource(Value::Array{specifier("pomodoroLenght", c.stored)});
        auto settings = ZKTreeItem::create<KTAppSettings>();
        settings->setPomodoroLenght(42); // what an unusable default leaves alone
        // Creating the item has already applied the resource once. After 42 is set, this second
        // pass shows whether the default writes: " 25" turns 42 into 25, while "nan" leaves 42.
        settings->setDefaultValues();
        EXPECT_EQ(settings->pomodoroLenght(), c.minutes);
    }
}

TEST(KTAppSettingsDefaults, SubItemsAreMadeLoadedAndHeldBySettings) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    // These pointers are borrowed; the settings object keeps the sub-items alive until the test
    // ends.
    const std::vector<ZKTreeItem*> held = {
        settings->workTypesManager().get(), settings->scriptsManager().get(),
        settings->uiColorsManager().get(), settings->uiColorSetsManager().get()};
    for (ZKTreeItem* item : held) {
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->zkClassName());
        // A sub-item takes its class name as ID and so has the same ID in every settings object,
        // whereas work types get different ones.
        EXPECT_EQ(item->ID(), item->zkClassName());
        EXPECT_FALSE(item->needsReloading());
        EXPECT_FALSE(item->isLoading());
        // Both links lead back to the settings, which lets events of a sub-item travel on to the
        // notifier of the settings.
        EXPECT_EQ(item->eventsNotifier(), settings.get());
        EXPECT_EQ(item->ownerObject(), settings.get());
    }
}

TEST(KTAppSettingsDefaults, KeysFollowTheBaseKeysInStoredOrder) {
    const auto& keys = KTAppSettings::settingsKeysArray();
    // The 41 keys of the class and the two base keys make up the 43 below. This array leaves the
    // base keys out, so its indexes are two lower: pomodoroLenght is at 0 here and at 2 there.
    ASSERT_EQ(keys.size(), 41u);
    EXPECT_EQ(keys.front(), "pomodoroLenght");
    EXPECT_EQ(keys[23], "workTypesManager");
    EXPECT_EQ(keys.back(), "backgroundWorkSoundVolume");
    const auto& all = KTAppSettings::treeItemClass().keys();
    ASSERT_EQ(all.size(), 43u);
    EXPECT_EQ(all[0].name, "isExpanded");
    EXPECT_EQ(all[1].name, "isGroup");
    EXPECT_EQ(all[2].name, "pomodoroLenght");
}

} // namespace
