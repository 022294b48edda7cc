/*
 * Tests filter presets and the manager that holds them as children. Adding or removing a tag
 * through the manager reaches each preset's list of excluded tags, lookups go by index or id, and
 * two presets are equal when id, values and tag order agree. Tag lists are compared as joined
 * text, which shows order and duplicates.
 */
#include "tasks/HVFilterTemplate.h"

#include "tasks/HVFilterTemplateManager.h"
#include "tests/tasks/TagTitles.h"

#include <gtest/gtest.h>

namespace {

struct Presets : ::testing::Test {
    std::shared_ptr<HVFilterTemplateManager> manager = ZKTreeItem::create<HVFilterTemplateManager>();
    std::shared_ptr<HVFilterTemplate> add(const std::string& id, std::vector<std::string> tags = {}) {
        auto preset = ZKTreeItem::create<HVFilterTemplate>();
        preset->setID(id);
        preset->addTagsArray(tags);
        manager->addChild(preset);
        return preset;
    }
};

TEST_F(Presets, TheManagerIsAGroupWithItsFixedId) {
    EXPECT_EQ(manager->ID(), "HVFilterTemplateManager");
    EXPECT_TRUE(manager->isGroup());
    EXPECT_EQ(HVFilterTemplate::defaultTitle(), "Preset");
    // The default title is not stored in a new preset, which has no title of its own.
    EXPECT_EQ(ZKTreeItem::create<HVFilterTemplate>()->storedTitle(), std::nullopt);
}

TEST_F(Presets, ANewTagIsExcludedInEveryPresetOnceAndADeletedOneLeavesEach) {
    auto a = add("a", {"Home"});
    auto b = add("b", {"Work", "Home", "Work"});
    // Preset a gets the tag at the end; b already has it and stays as it is, duplicate included.
    manager->addTagWithTitle("Work");
    EXPECT_EQ(tagTitles(*a), "Home,Work");
    EXPECT_EQ(tagTitles(*b), "Work,Home,Work");
    // One occurrence is removed per preset, the first: "Work,Home,Work" becomes "Home,Work".
    manager->removeTagWithTitle("Work");
    EXPECT_EQ(tagTitles(*a), "Home");
    EXPECT_EQ(tagTitles(*b), "Home,Work");
    // Empty and missing titles are ignored.
    manager->addTagWithTitle("");
    manager->addTagWithTitle(std::nullopt);
    manager->removeTagWithTitle("");
    EXPECT_EQ(tagTitles(*a), "Home");
}

TEST_F(Presets, LookupsAnswerOnlyDirectTemplates) {
    add("a");
    // A child that is not a preset still counts and has an index, but looking it up as a preset
    // gives null, just like index 2 past the end.
    auto plain = ZKTreeItem::create<ZKTreeItem>();
    plain->setID("plain");
    manager->addChild(plain);
    EXPECT_EQ(manager->templates().size(), 2u);
    EXPECT_EQ(manager->templateAtIndex(0)->ID(), "a");
    EXPECT_EQ(manager->templateAtIndex(1), nullptr);
    EXPECT_EQ(manager->templateAtIndex(2), nullptr);
    EXPECT_EQ(manager->templateIndexByID("plain"), 1);
    EXPECT_EQ(manager->templateIndexByID("none"), -1);
    EXPECT_EQ(manager->templateIndexByID(""), -1);
    EXPECT_EQ(manager->templateByID("a")->ID(), "a");
    EXPECT_EQ(manager->templateByID("plain"), nullptr);
}

TEST_F(Presets, EqualityComparesIdValuesAndExcludedTagsInOrder) {
    auto a = add("a", {"Work", "Home"});
    a->setTitle("Mine");
    auto same = std::static_pointer_cast<HVFilterTemplate>(a->copy());
    EXPECT_TRUE(a->isEqualToFilter(same.get()));
    EXPECT_FALSE(a->isEqualToFilter(nullptr));

    same->setTitle("Other");
    EXPECT_FALSE(a->isEqualToFilter(same.get()));
    same->setTitle("Mine");
    // Removing and adding the tag again turns "Work,Home" into "Home,Work": the same tags in
    // another order are not equal.
    same->removeTagByName("Work");
    same->addTag("Work");
    EXPECT_FALSE(a->isEqualToFilter(same.get()));

    auto other = std::static_pointer_cast<HVFilterTemplate>(a->copy());
    // A copy keeps the id, so changing it is the only difference here.
    other->setID("b");
    EXPECT_FALSE(a->isEqualToFilter(other.get()));
}

} // namespace
