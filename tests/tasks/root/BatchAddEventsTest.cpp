/*
 * Adds tasks and records to an observed root and compares the events it reports, in order and word
 * for word, with fixed tables. The fixture builds a root with one task and a recording notifier,
 * and the tests add through the task and record containers, in batches, singly and by pasting
 * text. They also check the order the children end up in, since a change to an adding path could
 * keep the events and misplace the items. The paste test checks besides which tasks the filter
 * leaves visible.
 */
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/support/FakePasteboard.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "timer/KTPomodorosContainer.h"

#include <gtest/gtest.h>

namespace {

// What the root reports while tasks and records go in, the batch forms and single adds alike. The
// table was recorded before the adding paths were made faster; it must not move.
class BatchAddEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        list = root->tasksList();
        list->tasksContainer()->addChild(task("t0"));
        // Attached after t0 is in, so the tables start with the adds of the test itself.
        root->setEventsNotifier(&recorder);
        root->beginObservation();
    }

    // The id is fixed and serves as the title too, so the tables can name the task.
    static std::shared_ptr<KTTask> task(const char* id) {
        auto t = ZKTreeItem::create<KTTask>();
        t->setID(id);
        t->setTitle(id);
        return t;
    }

    static ZKTreeItemPtr record(const char* id, const std::string& taskID, double start) {
        auto r = KTPomodorosContainer::pomodoroWith(1500, taskID, start);
        r->setID(id);
        return r;
    }

    // Direct children only, in their stored order.
    static std::vector<std::string> ids(const ZKTreeItem& parent) {
        std::vector<std::string> all;
        for (const auto& child : parent.childItems())
            all.push_back(child->ID());
        return all;
    }

    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
    // Made after the home variable and the scheduler, as members are built in declaration order,
    // so both are in place when the root is constructed.
    std::shared_ptr<KTLocalDataTreeItem> root = ZKTreeItem::create<KTLocalDataTreeItem>();
    std::shared_ptr<KTTasksList> list;
    RecordingNotifier recorder;
};

TEST_F(BatchAddEvents, TasksInOneBatchThenOneByOne) {
    const auto& tasks = list->tasksContainer();
    // The indexes apply one after the other. From t0, KTDefaultTask, t1 at 0 gives t1, t0,
    // KTDefaultTask, and t2 at 2 then lands between t0 and the default task.
    tasks->addChildsArrayAtIndexesArray({task("t1"), task("t2")}, {0, 2});
    // Index 1 puts t3 right behind t1; t4 then goes in behind t1 as well and pushes t3 back, which
    // gives t1, t4, t3, t0, t2.
    tasks->addChild(task("t3"), 1);
    tasks->addChildsArrayAfterItemWithID({task("t4")}, "t1");
    // A batch reports one pair of calls with all its ids, even for the single item t4, while a
    // single add reports a pair for its one item.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "willArray 0 KTTasksContainer [t1,t2]",
                                  "didArray 0 KTTasksContainer [t1,t2]",
                                  "will 0 t3 in KTTasksContainer",
                                  "did 0 t3 in KTTasksContainer",
                                  "willArray 0 KTTasksContainer [t4]",
                                  "didArray 0 KTTasksContainer [t4]",
                              }));
    EXPECT_EQ(ids(*tasks), (std::vector<std::string>{"t1", "t4", "t3", "t0", "t2", "KTDefaultTask"}));
}

TEST_F(BatchAddEvents, RecordsInOneBatchThenOneByOne) {
    const auto& records = list->pomodorosContainer();
    // The later start is given first, so the batch leaves the records out of order and the
    // container has to sort them. That pair of calls falls inside the batch's own, before
    // didArray.
    records->addChildsArrayAtIndexesArray({record("r2", "t0", 2e9), record("r1", "t0", 1.9e9)}, {0, 1});
    // Starts after both others, so it belongs at the end and no reordering is reported.
    records->addChild(record("r3", "t0", 2.1e9));
    // The container re-sorts its records by start as the batch ends (event 4, reordered).
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "willArray 0 KTPomodorosContainer [r2,r1]",
                                  "will 4 KTPomodorosContainer in KTPomodorosContainer",
                                  "did 4 KTPomodorosContainer in KTPomodorosContainer",
                                  "didArray 0 KTPomodorosContainer [r2,r1]",
                                  "will 0 r3 in KTPomodorosContainer",
                                  "did 0 r3 in KTPomodorosContainer",
                              }));
    EXPECT_EQ(ids(*records), (std::vector<std::string>{"r1", "r2", "r3"}));
}

// A paste of n lines re-filtered every task twice per line (n^2); now the filter runs once after
// the lines are in. The events, recorded before that change, must not move, and the filter must
// still reach the pasted tasks.
TEST_F(BatchAddEvents, APasteAnnouncesEveryLineAndFiltersThePastedTasks) {
    const auto& tasks = list->tasksContainer();
    tasks->setFilteredString("a");
    // Drops whatever setting the filter reported, so the table covers the paste alone.
    recorder.calls.clear();
    FakePasteboard pasteboard;
    // Two lines contain the filter's "a" and "berry" does not, so the paste must leave one of its
    // own tasks hidden.
    pasteboard.setText("apple\nberry\navocado");
    tasks->paste();
    std::vector<std::string> titles, visible;
    for (const auto& child : tasks->childItems()) {
        titles.push_back(child->title());
        if (!child->isHidden()) visible.push_back(child->title());
    }
    // The pasted lines stand in front of the older tasks, in the order of the text.
    EXPECT_EQ(titles, (std::vector<std::string>{"apple", "berry", "avocado", "t0", "Other"}));
    EXPECT_EQ(visible, (std::vector<std::string>{"apple", "avocado"}));
    // Pasted tasks get ids that differ from run to run, so their titles take the ids' place in the
    // calls. Only ids longer than 20 characters are replaced, which leaves "t0" and
    // "KTDefaultTask" as they are.
    for (auto& call : recorder.calls)
        for (const auto& child : tasks->childItems())
            if (auto at = call.find(child->ID()); at != std::string::npos && child->ID().size() > 20)
                call.replace(at, child->ID().size(), child->title());
    // The last line is added first, and the text's order comes out because each following line
    // goes in ahead of it. The selection moves once, to avocado, within the first add.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "will 0 avocado in KTTasksContainer",
                                  "propWill KTTasksContainer.selectedTaskId \"KTDefaultTask\"",
                                  "propDid KTTasksContainer.selectedTaskId \"KTDefaultTask\"->\"avocado\"",
                                  "did 0 avocado in KTTasksContainer",
                                  "will 0 berry in KTTasksContainer",
                                  "did 0 berry in KTTasksContainer",
                                  "will 0 apple in KTTasksContainer",
                                  "did 0 apple in KTTasksContainer",
                              }));
}

} // namespace
