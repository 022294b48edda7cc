/*
 * Exercises the tags of a task, which are held as links to tags in a global container reached
 * through a data source. Adding goes from a cleaned title to a global tag, made if missing, and
 * then to a link; showing goes back from links to titles and caches the result. The fixture fixes
 * the clock because adding a tag also stamps its last use.
 */
#include "tasks/HVLinkForTag.h"
#include "tasks/HVTag.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagTitles.h"
#include "tests/tasks/TagsDataSource.h"

#include <gtest/gtest.h>

namespace {

// Reading the shown tags has effects: it fills the task's cache and deletes links without a tag
// id, so the place of this call in a test matters.
std::string visible(KTTask& task) {
    std::string text;
    for (const auto& title : task.cachedVisibleTagsArray())
        text += (text.empty() ? "" : ",") + title;
    return text;
}

struct KTTaskTags : PinnedCalendarTest {
    TagsDataSource source;
    std::shared_ptr<KTTask> task;
    LogCapture log;
    void SetUp() override {
        pin("Europe/Berlin", 2);
        setNow("2024-05-06 12:00:00");
        task = source.task("Plan");
    }
};

// Hashes go wherever they stand, so "#Wo#rk#" becomes "Work". A title with nothing left, such as "
// # ", makes neither a link nor a global tag.
TEST_F(KTTaskTags, TitlesAreTrimmedAndLoseTheirHashesAndMissingTagsAreMade) {
    struct Case {
        const char* given;
        const char* linked; // the task's tags afterwards
        const char* global; // the tags container afterwards
    } cases[] = {
        {"  #Work ", "Work", "No tags,Work"},
        {"Work", "Work", "No tags,Work"},
        {"#Wo#rk#", "Work", "No tags,Work"},
        {"#", "", "No tags"},
        {"   ", "", "No tags"},
        {"", "", "No tags"},
        {" # ", "", "No tags"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Each case needs its own global container, or Work from an earlier case would show up in
        // the later ones.
        TagsDataSource fresh;
        auto subject = fresh.task();
        subject->addTag(c.given);
        EXPECT_EQ(tagTitles(*subject), c.linked);
        EXPECT_EQ(tagTitles(*fresh.tags), c.global);
    }
}

TEST_F(KTTaskTags, ANewTagIsKeyedByItsLowerCasedTitleAndItsLastUseStamped) {
    task->addTag("  #Work ");
    ASSERT_EQ(task->tagsCount(), 1u);
    auto link = task->tagLinkWithTagID("work");
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->needsReloading());
    EXPECT_EQ(source.tags->tagWithTitle("Work")->modificationTimeStamp(), at("2024-05-06 12:00:00"));
    EXPECT_TRUE(task->containsTag("Work"));
    EXPECT_TRUE(task->containLinkForTagWithID("work"));
}

TEST_F(KTTaskTags, ATitleInAnotherLetterCaseLinksTheExistingTag) {
    source.tags->addTag("Work");
    // "work" leads to the id of the existing tag, so the task shows the stored spelling and no
    // second tag is made.
    task->addTag("work");
    EXPECT_EQ(tagTitles(*task), "Work");
    EXPECT_EQ(tagTitles(*source.tags), "No tags,Work");
}

TEST_F(KTTaskTags, ASecondLinkIsRefusedAndLogged) {
    task->addTag("Work");
    // The clock moves on an hour so that a stamp made by a refused addition would be noticed.
    setNow("2024-05-06 13:00:00");
    task->addTag("#Work");
    task->addTag("WORK");
    EXPECT_EQ(tagTitles(*task), "Work");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"WARNING::Try to add same tag", "WARNING::Try to add same tag"}));
    EXPECT_EQ(source.tags->tagWithTitle("Work")->modificationTimeStamp(), at("2024-05-06 12:00:00"));
}

TEST_F(KTTaskTags, WithoutADataSourceNoTagCanBeLinked) {
    auto alone = ZKTreeItem::create<KTTask>();
    alone->addTag("Work");
    EXPECT_EQ(alone->tagsCount(), 0u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"WARNING::Can't add new tag"});
}

TEST_F(KTTaskTags, ADanglingLinkCountsButHasNoTitleAndIsNotShown) {
    task->addTagsArray({"Work", "Home"});
    // Removing the global tag leaves the task's link in place. Plain indexes count links, while
    // visible indexes skip the dangling one, so Home is at 1 in the first and at 0 in the second.
    source.tags->removeTagByName("Work");
    EXPECT_EQ(task->tagsCount(), 2u);
    EXPECT_EQ(task->tagAtIndex(0), std::nullopt);
    EXPECT_EQ(visible(*task), "Home");
    EXPECT_EQ(task->visibleTagsCount(), 1u);
    EXPECT_EQ(task->visibleTagAtIndex(0), "Home");
    EXPECT_EQ(task->visibleTagAtIndex(1), std::nullopt);
}

TEST_F(KTTaskTags, NoTagsIsNeverShown) {
    task->addTagsArray({"No tags", "Home"});
    EXPECT_EQ(tagTitles(*task), "No tags,Home");
    EXPECT_EQ(visible(*task), "Home");
}

TEST_F(KTTaskTags, ShowingTheTagsDeletesLinksWithoutATagIdWithEvents) {
    task->addTag("Home");
    // Loading mode lets the link in without a tag id, and the notifier is attached afterwards so
    // that it records only the deletion.
    task->beginLoading();
    task->addChild(ZKTreeItem::create<HVLinkForTag>());
    task->endLoading();
    RecordingNotifier notifier;
    task->setEventsNotifier(&notifier);
    EXPECT_EQ(task->tagsCount(), 2u);
    EXPECT_EQ(visible(*task), "Home");
    EXPECT_EQ(task->tagsCount(), 1u);
    // One will/did pair for the one deleted link.
    EXPECT_EQ(notifier.calls.size(), 2u);
}

TEST_F(KTTaskTags, TheShownTagsFollowEveryChangeOfTheLinks) {
    task->addTagsArray({"Work", "Home", "Play"});
    // Reading between the changes fills the cache each time, so a change that failed to drop it
    // would show stale titles.
    EXPECT_EQ(visible(*task), "Work,Home,Play");
    task->removeTagByName("Home");
    EXPECT_EQ(visible(*task), "Work,Play");
    task->removeTagAtIndex(0);
    EXPECT_EQ(visible(*task), "Play");
    task->addTag("Work");
    EXPECT_EQ(visible(*task), "Play,Work");
    task->removeTagsArray({"Play", "Missing"});
    EXPECT_EQ(visible(*task), "Work");
    task->removeAllTags();
    EXPECT_EQ(visible(*task), "");
    EXPECT_EQ(tagTitles(*source.tags), "No tags,Work,Home,Play"); // tags stay in the global list
}

TEST_F(KTTaskTags, TheShownTagsAreComputedAgainAfterLoading) {
    task->addTag("Work");
    EXPECT_EQ(visible(*task), "Work");
    source.tags->tagWithTitle("Work")->setTitle("Job");
    // Renaming the global tag does not touch the task's links, so the cached title stays until a
    // loading round, even an empty one, drops it.
    EXPECT_EQ(visible(*task), "Work");
    task->beginLoading();
    task->endLoading();
    EXPECT_EQ(visible(*task), "Job");
}

TEST_F(KTTaskTags, RemovalsOfUnknownTagsOrIndexesChangeNothing) {
    task->addTag("Work");
    task->removeTagByName("Home");
    // Removal compares titles exactly, unlike adding, which finds a tag in another letter case.
    task->removeTagByName("work");
    task->removeTagAtIndex(-1);
    task->removeTagAtIndex(1);
    EXPECT_EQ(tagTitles(*task), "Work");
    EXPECT_EQ(task->tagAtIndex(5), std::nullopt);
}

} // namespace
