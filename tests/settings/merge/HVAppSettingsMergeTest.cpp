/*
 * Runs three-way merges of settings: the base item's mergeWithTo gets another device's version and
 * the local item, and the result is read back from the local one. The calendar selection is one
 * string, ids joined by "|||" with a title after "&&&", and follows its own rule. The title key
 * takes the side that the option names.
 */
#include "settings/HVAppSettings.h"

#include <gtest/gtest.h>

namespace {

using Option = ZKTreeItemMergeOption;

std::shared_ptr<HVAppSettings> settings(const std::string& selection, const std::string& iuTitle = {}) {
    auto s = ZKTreeItem::create<HVAppSettings>();
    s->setSyncedCaledarID(selection);
    s->setIuTitle(iuTitle);
    return s;
}

TEST(HVAppSettingsMerge, CalendarIdsMergeAsAListAndTheTitleByTheTextRule) {
    struct Case {
        const char* name;
        const char* base;
        const char* version;
        const char* local;
        const char* expected;
    };
    // In the third row the version added v and the local side l to the common a: the local list a,
    // l stays in front and v is appended.
    const Case cases[] = {
        {"only the other device chose calendars", "", "a|||b&&&Work", "", "a|||b&&&Work"},
        {"ids found on the other device join, the local title stays", "a|||b&&&Work", "a|||b|||c&&&Work",
         "a|||b&&&Home", "a|||b|||c&&&Home"},
        {"ids found on both devices", "a&&&Work", "a|||v&&&Work", "a|||l&&&Work", "a|||l|||v&&&Work"},
        {"a title changed only by the other device", "a&&&Work", "a&&&Office", "a&&&Work", "a&&&Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TakeVersion for the other keys: the calendar rule keeps the local list order whatever the option.
        auto base = settings(c.base), version = settings(c.version), local = settings(c.local);
        ASSERT_TRUE(base->mergeWithTo(version.get(), local.get(), Option::TakeVersion));
        EXPECT_EQ(local->syncedCaledarID(), c.expected);
    }
}

TEST(HVAppSettingsMerge, TheOtherKeysMergeAsTreeItemsDo) {
    for (const char* selection : {"", "a&&&Work"}) {
        SCOPED_TRACE(selection);
        auto base = settings(selection, "base"), version = settings(selection, "version"),
             local = settings(selection, "local");
        ASSERT_TRUE(base->mergeWithTo(version.get(), local.get(), Option::TakeVersion));
        // The three titles differ, so this can pass only if the version's was taken.
        EXPECT_EQ(local->iuTitle(), "version");
        EXPECT_EQ(local->syncedCaledarID(), selection);
    }
    EXPECT_FALSE(settings("a&&&Work")->mergeWithTo(nullptr, settings("").get(), Option::KeepLocal));
}

} // namespace
