/*
 * Checks two managers that keep their records as child items: scripts are appended in order, while
 * colours are kept one per name. The name of a colour is the ID of its record, so a later colour
 * for the same name finds that record again. A child of another class is never treated as a
 * colour, even when its ID matches.
 */
#include "settings/KTScriptsManager.h"
#include "settings/KTUIColor.h"
#include "settings/KTUIColorsManager.h"

#include <gtest/gtest.h>

namespace {

TEST(KTScriptsManager, AddsLoadedEnabledScriptsLast) {
    auto manager = ZKTreeItem::create<KTScriptsManager>();
    // Added first so that index 1 below shows that new scripts go to the end.
    manager->addScriptWithTitleOfType("a", "first", "shell");
    auto script = manager->addScriptWithTitleOfType("echo", "Greet", "shell");
    ASSERT_EQ(manager->totalChildsCount(), 2u);
    EXPECT_EQ(manager->totalChildAtIndex(1), script);
    EXPECT_EQ(script->script(), "echo");
    EXPECT_EQ(script->title(), "Greet");
    EXPECT_EQ(script->type(), "shell");
    EXPECT_TRUE(script->enabled());
    EXPECT_FALSE(script->needsReloading());
}

TEST(KTUIColorsManager, KeepsOneRecordPerName) {
    auto manager = ZKTreeItem::create<KTUIColorsManager>();
    // Neither this call nor the next may leave a record: one has no name, the other no colour.
    manager->setColorForName(0x112233, "");
    manager->setColorForName(std::nullopt, "accent");
    EXPECT_EQ(manager->totalChildsCount(), 0u);

    manager->setColorForName(0x112233, "accent");
    manager->setColorForName(0xA0B0C0, "accent");
    ASSERT_EQ(manager->totalChildsCount(), 1u);
    EXPECT_EQ(manager->totalChildAtIndex(0)->ID(), "accent");
    EXPECT_EQ(manager->colorForName("accent"), 0xA0B0C0u);
    EXPECT_EQ(manager->colorForName(""), std::nullopt);
    EXPECT_EQ(manager->colorForName("missing"), std::nullopt);
}

TEST(KTUIColorsManager, LeavesChildrenOfOtherClassesAlone) {
    auto manager = ZKTreeItem::create<KTUIColorsManager>();
    auto other = ZKTreeItem::create<ZKTreeItem>();
    other->setID("accent");
    manager->addChild(other);

    // The ID is taken by a plain tree item, so the call adds nothing and reading the name still
    // gives no colour.
    manager->setColorForName(0x112233, "accent");
    EXPECT_EQ(manager->totalChildsCount(), 1u);
    EXPECT_EQ(manager->colorForName("accent"), std::nullopt);
}

} // namespace
