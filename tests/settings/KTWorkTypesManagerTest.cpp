/*
 * Checks the lengths a new work type begins with, the order of its keys, and how the manager adds
 * work types and finds them by ID. The manager is created alone, so nothing here depends on the
 * settings that normally hold it. An empty ID is a special case: it is valid but finds no work
 * type.
 */
#include "settings/KTWorkTypesManager.h"

#include <gtest/gtest.h>

namespace {

TEST(KTWorkType, NewWorkTypeHasTheUsualLengths) {
    auto workType = ZKTreeItem::create<KTWorkType>();
    EXPECT_EQ(workType->title(), "");
    EXPECT_EQ(workType->workIntervalDuration(), 25u);
    EXPECT_EQ(workType->shortBreakIntervalDuration(), 5u);
    EXPECT_EQ(workType->longBreakIntervalDuration(), 15u);
    EXPECT_EQ(workType->longBreakAfterIntervals(), 4u);

    std::vector<std::string> keys;
    for (const auto& key : KTWorkType::treeItemClass().keys())
        keys.push_back(key.name);
    // Compares names and order together; the two base keys come first.
    EXPECT_EQ(keys, (std::vector<std::string>{"isExpanded", "isGroup", "title", "workIntervalDuration",
                                              "shortBreakIntervalDuration", "longBreakIntervalDuration",
                                              "longBreakAfterIntervals"}));
}

TEST(KTWorkTypesManager, AddsWorkTypesLastAndKnowsTheirIds) {
    auto manager = ZKTreeItem::create<KTWorkTypesManager>();
    EXPECT_EQ(manager->ID(), "KTWorkTypesManager");
    EXPECT_TRUE(manager->isGroup());

    auto first = manager->addNewWorkType();
    auto second = manager->addNewWorkType();
    ASSERT_EQ(manager->totalChildsCount(), 2u);
    EXPECT_EQ(manager->totalChildAtIndex(1), second);
    EXPECT_FALSE(second->needsReloading());

    // Empty means that no work type is selected, so it has to pass. The lookup below gives null
    // for it and for an unknown ID alike.
    EXPECT_TRUE(manager->isValidWorkTypeID(""));
    EXPECT_TRUE(manager->isValidWorkTypeID(first->ID()));
    EXPECT_FALSE(manager->isValidWorkTypeID("no such work type"));
    EXPECT_EQ(manager->workTypeWithID(second->ID()), second);
    EXPECT_EQ(manager->workTypeWithID(""), nullptr);
    EXPECT_EQ(manager->workTypeWithID("no such work type"), nullptr);
}

} // namespace
