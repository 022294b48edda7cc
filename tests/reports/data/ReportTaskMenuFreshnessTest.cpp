/*
 * Checks that the task list a report keeps for its menu stays equal to one matched from scratch
 * after edits to tasks, tags, the filter and the clock. The fixture supplies two readings: shown()
 * asks the report, which may answer from what it kept, while fresh() walks the task container
 * itself. A test must call shown() before an edit, or no kept list exists that could go stale.
 */
#include "tasks/HVFilterObject.h"
#include "tasks/HVTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/KTTasksContainer.h"
#include "tests/reports/data/ReportFixture.h"
#include "util/ZKDate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class ReportTaskMenuFreshnessTest : public ::testing::Test, public ReportFixture {
  protected:
    std::vector<std::string> shown() {
        std::vector<std::string> ids;
        for (const auto& task : report.allTaskArray()) ids.push_back(task->ID());
        return ids;
    }
    // The filtered list as a report opened now would match it.
    std::vector<std::string> fresh() {
        // An empty filter lets every task through without asking isMatchingFilter. Order counts
        // too, since the two vectors are compared element by element.
        std::vector<std::string> ids;
        const HVFilterObject& filter = *report.filterObject();
        for (const auto& task : list->tasksContainer()->allTasksArray())
            if (filter.tagsCount() == 0 || task->isMatchingFilter(filter)) ids.push_back(task->ID());
        return ids;
    }
    std::shared_ptr<HVTag> tagTitled(const std::string& title) {
        const HVTagsContainer& tags = *list->tagsContainer();
        for (std::size_t i = 0; i < tags.totalChildsCount(); ++i)
            if (auto tag = std::dynamic_pointer_cast<HVTag>(tags.totalChildAtIndex(i)); tag && tag->title() == title)
                return tag;
        return nullptr;
    }
};

TEST_F(ReportTaskMenuFreshnessTest, TheKeptListFollowsEveryChangeOfTasksTagsFilterAndClock) {
    auto a = addTask("A");
    auto b = addTask("B");
    a->addTag("home");
    b->addTag("work");
    report.filterObject()->addTag("work");
    // Filled by the first edit and used by later ones, so the edits must run in the order listed,
    // each on the state the previous one left.
    std::shared_ptr<KTTask> c;
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a task added", [&] { c = addTask("C"); }},
        {"a task renamed", [&] { c->setTitle(std::string("C2")); }},
        {"an excluded tag added to a task", [&] { c->addTag("work"); }},
        {"that tag removed again", [&] { c->removeTagByName("work"); }},
        {"the filter excludes another tag", [&] { report.filterObject()->addTag("home"); }},
        {"a task completed", [&] { a->setCompletionState(3); }},
        {"a task deleted", [&] { list->tasksContainer()->deleteChild(c.get()); }},
        {"the filter emptied", [&] { report.filterObject()->removeAllTags(); }},
        {"a task hidden until its due moment, then the clock passes it",
         [&] {
             report.filterObject()->addTag("work");
             auto later = countedTask("D");
             later->setCreationApproach(1);
             later->setDueDate(ZKDate::date() + 90);
             list->tasksContainer()->addChild(later, list->tasksContainer()->totalChildsCount() - 1);
             // Makes the report build its list while D's due moment is still 90 s away. The clock
             // then moves 150 s, 60 s beyond that moment, with no edit in between to prompt a new
             // match.
             EXPECT_EQ(shown(), fresh());
             scheduler.advance(150);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        EXPECT_EQ(shown(), fresh());
        // The menu has one entry more than the matching tasks.
        EXPECT_EQ(report.menuTaskCount(), 1 + fresh().size());
    }
}

TEST_F(ReportTaskMenuFreshnessTest, RenamingAnExcludedTagLetsItsTasksBackAtOnce) {
    // Renaming a tag left the report's kept task list as it was until the next minute, so the
    // task pop-up and the filtered figures still left out tasks the filter no longer excludes.
    auto task = addTask("A");
    task->addTag("work");
    report.filterObject()->addTag("work");
    ASSERT_EQ(shown(), fresh());
    // Read after shown() has built the list, so a different count below comes from the rename
    // alone.
    const auto before = report.dataChangeCount();
    tagTitled("work")->setTitle(std::string("job"));
    EXPECT_EQ(shown(), fresh());
    EXPECT_NE(report.dataChangeCount(), before);
}

} // namespace
