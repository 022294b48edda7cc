#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemTakeOver.h"
#include "tasks/HVFilterObject.h"
#include "tasks/HVTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/KTTasksContainer.h"
#include "tests/reports/data/ReportFixture.h"
#include "util/ZKDate.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::shared_ptr<HVTag> tagTitled(const KTTasksList& list, const std::string& title) {
    const HVTagsContainer& tags = *list.tagsContainer();
    for (std::size_t i = 0; i < tags.totalChildsCount(); ++i)
        if (auto tag = std::dynamic_pointer_cast<HVTag>(tags.totalChildAtIndex(i));
            tag && tag->title() == title)
            return tag;
    return nullptr;
}

std::vector<std::string> idsOf(const KTFilteredTaskContainer::TasksArray& tasks) {
    std::vector<std::string> ids;
    for (const auto& task : tasks)
        ids.push_back(task->ID());
    return ids;
}

class ReportAfterMergeTest : public ::testing::Test, public ReportFixture {
  protected:
    // What a report opened now shows of the list.
    struct Shown {
        std::int64_t intervals;
        std::vector<std::string> menu;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* out) {
            *out << s.intervals << " intervals, " << testing::PrintToString(s.menu);
        }
    };
    static Shown shown(const KTReportData& data) {
        return {data.totalPomodoroCountWithCompletionState(3), idsOf(data.allTaskArray())};
    }
    Shown fresh() {
        KTReportData opened;
        opened.setList(list.get());
        opened.setTimeInterval(report.reportTimeInterval());
        return shown(opened);
    }
    // How the other device's copy reaches the live list, silently and in one batch: the changes
    // between the base and the merged tree, the whole tree merged at once (the list was edited
    // during every round of a merge), or the other copy taken in place of this one.
    enum class Way { Changes, Whole, Take };
    void mergeOtherDevicesChange(const std::function<void(KTTasksList&)>& change, Way way) {
        const auto base = std::static_pointer_cast<KTTasksList>(list->copy());
        const auto other = std::static_pointer_cast<KTTasksList>(list->copy());
        other->beginObservation();
        change(*other);
        list->tasksContainer()->performBatch([&] {
            switch (way) {
            case Way::Changes:
                ZKTreeItemChanges(*base, *other).applyTo(*list, *other);
                break;
            case Way::Whole:
                list->configureTreeItemWithVersionUsingBase(*other, base.get(), ZKTreeItem::mergeOption());
                break;
            case Way::Take:
                ZKTreeItemTakeOver::prepare(*other);
                ZKTreeItemTakeOver::takeOverMatching(*list, *other);
                break;
            }
        });
    }
};

TEST_F(ReportAfterMergeTest, TheOtherDevicesChangeMergedIntoTheLiveTreeReachesAnOpenReport) {
    // A merge of the whole tree writes the tasks' and tags' values without announcing them: the
    // open report kept its filtered task list (fewer intervals than a fresh report showed, for
    // good), and the task list kept a task made uncounted in its lists and the report's menu.
    struct Case {
        const char* name;
        std::function<void(KTTasksList&, const std::string& firstTask)> change;
    };
    const std::vector<Case> cases = {
        {"the excluded tag renamed",
         [](KTTasksList& other, const std::string&) {
             tagTitled(other, "work")->setTitle(std::string("job"));
         }},
        {"a task made uncounted",
         [](KTTasksList& other, const std::string& first) {
             std::static_pointer_cast<KTTask>(other.tasksContainer()->childWithId(first))
                 ->setIsSyncingWithPomodoro(false);
         }},
    };
    for (const auto& [way, wayName] :
         {std::pair(Way::Changes, "the changes"), std::pair(Way::Whole, "the whole tree"),
          std::pair(Way::Take, "the other copy taken")})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + wayName);
            list = ZKTreeItem::create<KTTasksList>();
            list->setCallBack(this);
            list->beginObservation();
            list->tasksContainer()->loadOrCreateFilterObject();
            report.setList(list.get());
            report.filterObject()->removeAllTags();
            auto a = addTask("A");
            auto b = addTask("B");
            a->addTag("work");
            b->addTag("home");
            const double now = ZKDate::date();
            record(*a, now - 9000);
            record(*a, now - 7200);
            record(*b, now - 3600);
            report.setTimeIntervalWithIndex(8);
            report.filterObject()->addTag("work");
            ASSERT_EQ(shown(report), fresh());

            mergeOtherDevicesChange([&](KTTasksList& other) { c.change(other, b->ID()); }, way);
            EXPECT_EQ(shown(report), fresh());
            std::vector<std::string> counted;
            for (const auto& child : list->tasksContainer()->childItems())
                if (auto task = std::dynamic_pointer_cast<KTTask>(child);
                    task && task->isSyncingWithPomodoro())
                    counted.push_back(task->ID());
            EXPECT_EQ(idsOf(list->tasksContainer()->allTasksArray()), counted);

            // And what follows still reaches it.
            const auto count = report.dataChangeCount();
            a->setTitle(std::string("A2"));
            EXPECT_NE(report.dataChangeCount(), count);
            EXPECT_EQ(shown(report), fresh());
        }
}

} // namespace
