/*
 * Checks a tag list laid directly over the children of an ordinary tree item. Titles are compared
 * exactly, duplicates are allowed, and removals or reads that miss have no effect or answer none.
 */
#include "tasks/HVTag.h"
#include "tasks/ZKTreeItemTagList.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "tests/tasks/TagTitles.h"

#include <gtest/gtest.h>

namespace {

struct PlainTagList : ::testing::Test {
    ZKTreeItemPtr item = tree("list");
    // Refers to the item above, which must therefore be declared first.
    ZKTreeItemTagList tags{*item};
    RecordingNotifier notifier;
    void SetUp() override {
        item->setIsGroup(true);
        item->setEventsNotifier(&notifier);
    }
};

TEST_F(PlainTagList, AddTagAllowsDuplicatesAndComparesExactly) {
    tags.addTag("Work");
    tags.addTag("Work");
    EXPECT_EQ(tagTitles(tags), "Work,Work");
    EXPECT_TRUE(tags.containsTag("Work"));
    EXPECT_FALSE(tags.containsTag("work"));
    EXPECT_FALSE(tags.tagWithTitle("Work")->needsReloading());
}

TEST_F(PlainTagList, AddTagsArraySkipsExistingTitlesButAddsRepeatsInOneInsertion) {
    tags.addTag("b");
    notifier.calls.clear();
    // Titles are checked against the list as it was before the call: "b" is skipped, but both "a"
    // go in.
    tags.addTagsArray({"a", "b", "a"});
    EXPECT_EQ(tagTitles(tags), "b,a,a");
    ASSERT_EQ(notifier.calls.size(), 2u);
    // Searching backwards from position 0 makes this a prefix test; the rest of the recorded text
    // is left open.
    EXPECT_EQ(notifier.calls[0].rfind("willArray 0 list", 0), 0u);
    EXPECT_EQ(notifier.calls[1].rfind("didArray 0 list", 0), 0u);
}

TEST_F(PlainTagList, RemovalsTakeTheFirstMatchAndIgnoreWhatIsNotThere) {
    tags.addTagsArray({"a", "b", "c"});
    tags.addTag("a");
    tags.removeTagByName("a");
    EXPECT_EQ(tagTitles(tags), "b,c,a");
    tags.removeTagByName("missing");
    tags.removeTagAtIndex(-1);
    // Three tags remain, so 3 is the first index past the end.
    tags.removeTagAtIndex(3);
    EXPECT_EQ(tagTitles(tags), "b,c,a");
    tags.removeTagAtIndex(1);
    EXPECT_EQ(tagTitles(tags), "b,a");
    tags.removeTagsArray({"a", "x"});
    EXPECT_EQ(tagTitles(tags), "b");
    tags.removeAllTags();
    EXPECT_EQ(tags.tagsCount(), 0u);
}

TEST_F(PlainTagList, ReadsPastEitherEndAnswerNone) {
    tags.addTag("a");
    EXPECT_EQ(tags.tagAtIndex(-1), std::nullopt);
    EXPECT_EQ(tags.tagAtIndex(1), std::nullopt);
    EXPECT_EQ(tags.tagWithTitle("b"), nullptr);
}

TEST_F(PlainTagList, HiddenTagsStillCount) {
    tags.addTagsArray({"a", "b"});
    item->totalChildAtIndex(0)->setIsHidden(true);
    EXPECT_EQ(tags.tagsCount(), 2u);
    EXPECT_EQ(tags.tagAtIndex(0), "a");
}

} // namespace
