/*
 * Checks the values a new HVAppSettings starts with, the order of its stored keys, the rule that
 * switches the move-to-urgent interval off, and that the password key stays empty. Each test
 * creates its own item, so no state passes between them. Values are read by typed getter and by
 * key, and both ways must agree.
 */
#include "settings/HVAppSettings.h"

#include "tests/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(HVAppSettings, Defaults) {
    auto settings = ZKTreeItem::create<HVAppSettings>();
    EXPECT_EQ(settings->ID(), "HVAppSettings");
    const std::vector<std::pair<const char*, Value>> table = {
        {"needShowInRemindersByDefault", true},
        {"needShowInPomodoroByDefault", true},
        {"password", ""},
        {"syncWithReminders", true},
        {"syncedCaledarID", ""},
        {"defaultMoveToUrgentTimeInterval", 86400.0},
        {"deleteCompletedTaskTimeInterval", -1.0},
        {"allDayTaskRemindTime", 36000.0},
        {"allDayTaskByDefault", false},
        {"defaultTaskSection", 4},
        {"defaultCreationApproach", 0},
        {"defaultCreationInterval", 1},
        {"defaultCreationIntervalUnits", 3},
        {"iuTitle", ""},
        {"ninuSectionColor", 0},
        {"unsortedTitle", ""},
        {"unsortedTitleColor", 0},
    };
    for (const auto& [key, value] : table) {
        SCOPED_TRACE(key);
        const Value actual = settings->valueForKey(key);
        EXPECT_TRUE(actual == value) << describe(actual);
        // Asks separately that both sides are text or neither is, so a default of "" is pinned to
        // the text kind whatever operator== accepts.
        EXPECT_EQ(actual.kind() == Value::Kind::Text, value.kind() == Value::Kind::Text);
    }
    EXPECT_TRUE(settings->isMoveToUrgentTimeIntervalEnabled());
}

TEST(HVAppSettings, KeysFollowTheBaseKeysInStoredOrder) {
    const auto& keys = HVAppSettings::treeItemClass().keys();
    // The 30 includes the two base keys, so the first key of this class sits at index 2.
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_EQ(keys[2].name, "needShowInRemindersByDefault");
    EXPECT_EQ(keys[4].name, "password");
    EXPECT_EQ(keys[15].name, "iuTitle");
    EXPECT_EQ(keys.back().name, "unsortedSectionColor");
}

TEST(HVAppSettings, MoveToUrgentIsOffWithinATenthOfTheOffValue) {
    auto settings = ZKTreeItem::create<HVAppSettings>();
    // -0.95 and -1.05 are 0.05 away from -1 and count as off; -0.85 is 0.15 away and -1.2 is 0.2
    // away, so both count as on. 0 is an ordinary interval here, not a second off value.
    const std::vector<std::pair<double, bool>> table = {
        {-1.0, false}, {-0.95, false}, {-1.05, false}, {-0.85, true}, {-1.2, true}, {0, true}, {86400, true},
    };
    for (const auto& [interval, enabled] : table) {
        SCOPED_TRACE(interval);
        settings->setDefaultMoveToUrgentTimeInterval(interval);
        EXPECT_EQ(settings->isMoveToUrgentTimeIntervalEnabled(), enabled);
    }
    // Disabling overwrites the interval with -1, so enabling has to supply a number itself.
    settings->disableMoveToUrgentTimeInterval();
    EXPECT_EQ(settings->defaultMoveToUrgentTimeInterval(), -1.0);
    settings->enableMoveToUrgentTimeInterval();
    EXPECT_EQ(settings->defaultMoveToUrgentTimeInterval(), 86400.0);
}

TEST(HVAppSettings, PasswordKeyNeverHoldsASecret) {
    // The key stays for the file format; a value stored by an old file or a peer is dropped.
    auto settings = ZKTreeItem::create<HVAppSettings>();
    settings->setPassword("hunter2");
    // The call returns true although the text is dropped: true means the key was accepted, not
    // that the value was kept.
    EXPECT_TRUE(settings->setValueForKey("hunter2", "password"));
    EXPECT_EQ(settings->password(), "");
    EXPECT_TRUE(settings->valueForKey("password") == Value(""));
    auto copy = settings->copy();
    EXPECT_TRUE(copy->valueForKey("password") == Value(""));
}

} // namespace
