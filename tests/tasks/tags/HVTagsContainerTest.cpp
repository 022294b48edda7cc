/*
 * Checks a tags container by itself: ids derived from titles, what loading lets through, last-use
 * stamps, linked ids fetched from a data source, and a round trip through a stored dictionary.
 * Every test builds a fresh container, which already holds its no-tags item at index 0, so
 * expected counts are one higher than the tags added.
 */
#include "tasks/HVTagsContainer.h"

#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/Clock.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/HVTagsContainerDataSource.h"

#include <gtest/gtest.h>

namespace {

// Answers with a preset id set and counts the questions put to it.
struct LinkedTags : HVTagsContainerDataSource {
    std::unordered_set<std::string> ids;
    int asked = 0;
    std::unordered_set<std::string> tagsContainerIDsOfLinkedTags(const HVTagsContainer&) override {
        ++asked;
        return ids;
    }
};

TEST(HVTagsContainer, ANewContainerHoldsOnlyNoTagsUnderItsLowerCasedTitle) {
    auto container = ZKTreeItem::create<HVTagsContainer>();
    EXPECT_EQ(container->ID(), "HVTagsContainer");
    EXPECT_FALSE(container->needsReloading());
    ASSERT_EQ(container->totalChildsCount(), 1u);
    const auto& noTags = container->totalChildAtIndex(0);
    EXPECT_NE(dynamic_cast<HVNoTagsTag*>(noTags.get()), nullptr);
    EXPECT_EQ(noTags->title(), "No tags");
    EXPECT_EQ(noTags->ID(), "no tags");
}

TEST(HVTagsContainer, ATagTakesItsLowerCasedTitleAsIdAndAnotherCaseIsRefused) {
    auto container = ZKTreeItem::create<HVTagsContainer>();
    container->addTag("Work");
    // "WORK" lower-cases to "work", the id the first tag already has, so the count stays at two:
    // no-tags and Work.
    container->addTag("WORK");
    ASSERT_EQ(container->tagsCount(), 2u);
    EXPECT_EQ(container->idOfTagWithTitle("Work"), "work");
    // Titles are compared exactly here, although ids are lower-cased.
    EXPECT_EQ(container->idOfTagWithTitle("WORK"), std::nullopt);
    EXPECT_EQ(container->titleOfTagWithID("work"), "Work");
    EXPECT_EQ(container->titleOfTagWithID("gone"), std::nullopt);
}

TEST(HVTagsContainer, LoadingKeepsIdsAndChecksNothing) {
    auto container = ZKTreeItem::create<HVTagsContainer>();
    container->addTagsArray({"Home"});
    auto home = container->tagWithTitle("Home");
    // addTagsArray does not derive the id from the title as addTag does.
    EXPECT_NE(home->ID(), "home");
    container->beginLoading();
    auto twin = ZKTreeItem::create<HVTag>();
    twin->setTitle("home");
    // While loading, a child is accepted without the duplicate check.
    EXPECT_TRUE(container->addChild(twin));
    container->endLoading();
    EXPECT_EQ(container->tagsCount(), 3u);
}

TEST(HVTagsContainer, LastUseIsStampedWithNow) {
    Clock::setFixedNow(1'700'000'000);
    auto container = ZKTreeItem::create<HVTagsContainer>();
    container->addTag("Work");
    container->updateLastUseDateForTagWithID("work");
    container->updateLastUseDateForTagWithID("unknown");
    EXPECT_EQ(container->tagWithTitle("Work")->modificationTimeStamp(), 1'700'000'000);
    // The fixed time is static state and would otherwise leak into later tests.
    Clock::setFixedNow(std::nullopt);
}

TEST(HVTagsContainer, LinkedTagsComeFromTheDataSourceInOneQuestion) {
    auto container = ZKTreeItem::create<HVTagsContainer>();
    // Without a data source the answer is an empty set.
    EXPECT_TRUE(container->idsOfLinkedTags().empty());
    LinkedTags source;
    source.ids = {"work"};
    container->setDataSource(&source);
    EXPECT_EQ(container->idsOfLinkedTags(), source.ids);
    EXPECT_EQ(source.asked, 1);
}

TEST(HVTagsContainer, AStoredContainerReadsBackWithOneNoTags) {
    auto container = ZKTreeItem::create<HVTagsContainer>();
    container->addTag("Work");
    container->tagWithTitle("Work")->setModificationTimeStamp(42);
    const Value stored(ZKTreeItemDictionary::toDictionary(*container));
    auto read = std::dynamic_pointer_cast<HVTagsContainer>(
        ZKTreeItemDictionary::itemWithDictionary(stored, {}, HVTagsContainer::treeItemClass()));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEqual(*container));
    // A new container makes its own no-tags item, so two shows that reading back did not leave a
    // second one.
    EXPECT_EQ(read->tagsCount(), 2u);
    EXPECT_NE(dynamic_cast<HVNoTagsTag*>(read->totalChildAtIndex(0).get()), nullptr);
    EXPECT_EQ(read->tagWithTitle("Work")->modificationTimeStamp(), 42);
}

} // namespace
