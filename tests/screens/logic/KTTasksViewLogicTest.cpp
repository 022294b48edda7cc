/*
 * Drives the tasks screen's logic with a real task list while time, alerts, pasteboard, network
 * and the timer side are fakes. The fixture plays the view, the data source and the list's
 * callback: the logic reads tasks through it and reports back to it, and those reports land in a
 * log that tests compare line by line. Changing the list does not refresh the screen by itself, so
 * a test calls update() or lets a delayed step run before it expects new rows. Time moves only
 * when a test advances the scheduler. Many tests change the list between a question, menu or edit
 * and its answer, to show that the logic holds on to task ids and not to row numbers.
 */
#include "platform/foundation/NotificationCenter.h"
#include "screens/logic/KTTasksViewControllerLogic.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakePasteboard.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeTasksScreenPorts.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

// A text that does not parse gives 0 rather than a failure. The result depends on the current
// calendar, so one must be pinned first.
double at(const std::string& localTime) {
    return Calendar::current()->parse(localTime, kPattern).value_or(0);
}

using Kind = KTTasksRow::Kind;
using Action = KTTasksMenuAction;

// A real task list on virtual time (Monday 2024-05-06 12:00 in Berlin) holding the to-do tasks
// A to E and "Other", shown through the logic; the fixture is the view and records what it is
// told, one line per call.
class TasksViewLogicTest : public ::testing::Test,
                           public KTTasksListCallBack,
                           public KTTasksViewDataSource,
                           public KTTasksView {
  protected:
    // The five tasks go in before the data source is set, since setting it is what first reads the
    // rows. The log is cleared last, so a test sees only what it caused itself.
    TasksViewLogicTest() {
        list->setCallBack(this);
        list->beginObservation();
        container().loadOrCreateFilterObject();
        settings->setIsDefaultTaskVisible(true);
        for (const char* title : {"A", "B", "C", "D", "E"})
            add(title);
        logic.setDelegate(&delegate);
        logic.setDataSource(this);
        log.clear();
    }
    // Logic and list hold on to the fixture as their data source, delegate or callback, so they
    // are detached while its members still exist.
    ~TasksViewLogicTest() override {
        logic.setDataSource(nullptr);
        logic.setDelegate(nullptr);
        list->setCallBack(nullptr);
    }

    // ---- The model's side -----------------------------------------------------------------------
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }
    // The list asks whether to hide, the setting says whether to show, hence the negation.
    bool tasksListShouldHideOther(const KTTasksList&) override { return !settings->isDefaultTaskVisible(); }
    KTTasksList* tasksList() override { return list.get(); }
    KTAppSettings* appSettings() override { return settings.get(); }

    KTTasksContainer& container() const { return *list->tasksContainer(); }
    // A counted to-do task at that position among the children (default: above "Other").
    std::shared_ptr<KTTask> add(const std::string& title, std::optional<std::size_t> position = {}) {
        auto task = countedTask(title);
        // "Other" is the last child, so count minus one is the place just above it. The default is
        // worked out even when a position is given, so the container must not be empty.
        container().addChild(task, position.value_or(container().totalChildsCount() - 1));
        return task;
    }
    // Gives the first child with that title, "Other" included, or null. When two tasks share a
    // title the later one is out of reach until the first is gone.
    std::shared_ptr<KTTask> task(const std::string& title) const {
        for (const auto& child : container().childItems())
            if (child->title() == title) return std::static_pointer_cast<KTTask>(child);
        return nullptr;
    }
    // The time is written after the state, so the given time is the one that stays. Without a time
    // it is 0, which puts the task under the undated header.
    void complete(const std::string& title, std::optional<std::string> when) {
        task(title)->setCompletionState(3);
        task(title)->setValueForKey(Value(when ? at(*when) : 0.0), "completionTime");
    }
    // The to-do titles in list order, "Other" left out: "ABCDE".
    std::string order() const {
        std::string text;
        for (const auto& child : container().childItems()) {
            auto item = std::static_pointer_cast<KTTask>(child);
            if (!item->isDefaultTask() && !item->isCompleted()) text += item->title();
        }
        return text;
    }
    // The rows as shown: task titles, "[MM-dd]" for a day, "[Other]" for the undated header.
    std::string rows() const {
        std::string text;
        for (std::size_t row = 0; row < logic.rowCount(); ++row) {
            const KTTasksRow& shown = logic.row(row);
            if (!text.empty()) text += " ";
            if (shown.kind == Kind::Task)
                text += logic.content(row).title;
            else if (shown.kind == Kind::DayHeader)
                text += "[" + Calendar::current()->format(shown.date, "MM-dd") + "]";
            else
                text += "[Other]";
        }
        return text;
    }
    std::optional<std::string> selectedTitle() const {
        auto row = logic.selectedRow();
        return row ? std::optional(logic.content(*row).title) : std::nullopt;
    }
    // Finds the row by its shown title, so the task must be visible in the current segment. FAIL()
    // leaves only this helper; the test runs on.
    void select(const std::string& title) {
        for (std::size_t row = 0; row < logic.rowCount(); ++row)
            if (logic.row(row).kind == Kind::Task && logic.content(row).title == title)
                return logic.selectRow(row);
        FAIL() << "no row " << title;
    }
    std::size_t rowOf(const std::string& title) const { return *logic.rowOfTask(task(title)->ID()); }
    // Moves time by exactly the search delay, so the search has run when this returns.
    void search(const std::string& text) {
        logic.searchTextChanged(text);
        scheduler.advance(KTTasksViewControllerLogic::searchDelay);
    }

    // ---- The view's side ------------------------------------------------------------------------
    void tasksViewReloadRows() override { log.push_back("reload"); }
    void tasksViewRowChanged(std::size_t row) override { log.push_back("row " + std::to_string(row)); }
    void tasksViewSelectRow(std::optional<std::size_t> row) override {
        log.push_back("select " + (row ? std::to_string(*row) : "-"));
    }
    // Reports editing mode straight back, as an editor that opens at once would. isEditing() is
    // therefore true as soon as the logic has asked for the edit.
    void tasksViewBeginEditingRow(std::size_t row, bool newTask) override {
        log.push_back("edit " + std::to_string(row) + (newTask ? " new" : ""));
        logic.taskCellChangeEditingMode(logic.row(row).taskId, true);
    }
    // The editor commits its text when told to end, unless the test says it cannot.
    void tasksViewEndEditing() override {
        log.push_back("end");
        // Commits before returning, so the logic can go on with its action right after asking.
        // There must be an edited task, as its id is read without a check.
        if (editorEnds) logic.taskCellDidEndEditing(*logic.editingTaskId(), editorText);
    }
    void tasksViewScrollToRow(std::size_t row) override { log.push_back("scroll " + std::to_string(row)); }
    void tasksViewScrollToRect(double top, double height) override {
        log.push_back("rect " + std::to_string(int(top)) + " " + std::to_string(int(height)));
    }
    void tasksViewFocusTable() override { log.push_back("focus"); }
    void tasksViewMakeWindowKey() override { log.push_back("key"); }
    void tasksViewSetSearchText(const std::string& text) override { log.push_back("search '" + text + "'"); }
    void tasksViewShowSegment(int state) override { log.push_back("segment " + std::to_string(state)); }
    void tasksViewSetSyncing(bool syncing) override { log.push_back(syncing ? "syncing" : "not syncing"); }
    void tasksViewButtonsChanged() override { log.push_back("buttons"); }
    void tasksViewReloadCountEditor() override { log.push_back("count editor"); }

    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Comes before the scheduler, whose start time is parsed with the pinned calendar. Members are
    // built in the order they are declared.
    PinnedCalendar calendar{"Europe/Berlin", 2, "en_US"};
    FakeScheduler scheduler{at("2024-05-06 12:00:00")};
    TemporaryFolder home;
    // Built after the folder it points to and before the settings and the list.
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeAlertPort alerts;
    FakePasteboard pasteboard;
    FakeReachabilityMonitor reachability;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
    FakeTextMeasurer measurer;
    FakeSettingsWindowOpener opener;
    FakeTasksViewDelegate delegate;
    std::vector<std::string> log;
    bool editorEnds = true;
    // Blank text is stored as "New Task", so a test that lets the view end an edit sets this first
    // if the title matters.
    std::string editorText;
    // Built from the measurer and the opener, so it is declared after them and destroyed before
    // them.
    KTTasksViewControllerLogic logic{*this, measurer, opener};
};

// ---- Rows, selection and heights ------------------------------------------------------------------

TEST_F(TasksViewLogicTest, ToDoListsTheTasksThenOtherAndDoneGroupsByDayThenTheUndatedHeader) {
    EXPECT_EQ(rows(), "A B C D E Other");
    EXPECT_TRUE(logic.content(5).isDefaultTask);
    EXPECT_TRUE(logic.isDefaultTaskRow(5));
    EXPECT_FALSE(logic.isDefaultTaskRow(0));
    // With an expected number the count reads "0/4"; without one it is the bare "0".
    task("A")->setExpectedIntervals(4);
    EXPECT_EQ(logic.content(0).countText, "0/4");
    EXPECT_EQ(logic.content(1).countText, "0");

    complete("A", "2024-05-06 08:00:00");
    complete("B", "2024-05-05 21:00:00");
    complete("C", "2024-05-04 10:00:00");
    complete("D", std::nullopt);
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    EXPECT_EQ(rows(), "[05-06] A [05-05] B [05-04] C [Other] D");
    // A day header stands for the middle of its day.
    EXPECT_NEAR(logic.row(0).date, at("2024-05-06 12:00:00"), 1);
    EXPECT_TRUE(logic.content(1).isDone);
    EXPECT_FALSE(logic.canSelectRow(0));
    EXPECT_FALSE(logic.isDefaultTaskRow(0)); // a day header
    EXPECT_EQ(logic.titleForDoneButton(), "Undone");
    // Selecting a header is ignored rather than moved to the task below it.
    logic.selectRow(0);
    EXPECT_EQ(logic.selectedRow(), std::nullopt);

    logic.segmentSelected(KTTasksViewControllerLogic::ToDo);
    EXPECT_EQ(rows(), "E Other");
}

// C moves from row 2 to row 3 when "New" is put on top. Selection and expanded row must both
// follow the task, otherwise B would be selected.
TEST_F(TasksViewLogicTest, UpdateKeepsTheSelectionOnItsTaskWhenATaskAppearsAbove) {
    select("C");
    add("New", 0);
    logic.update();
    EXPECT_EQ(rows(), "New A B C D E Other");
    EXPECT_EQ(selectedTitle(), "C");
    EXPECT_EQ(logic.expandedRow(), 3u);
    EXPECT_TRUE(logged("select 3"));
    // While a title is being edited nothing reloads.
    log.clear();
    // Sets the editing mode alone, without a selection or an editor, which is enough to hold back
    // the reload.
    logic.taskCellChangeEditingMode(task("A")->ID(), true);
    logic.update();
    EXPECT_TRUE(log.empty());
}

TEST_F(TasksViewLogicTest, OnlyTheExpandedRowIsMeasuredAndGrowsWithItsTitle) {
    task("B")->setTitle(std::string(45, 'b')); // three lines at 165 points
    EXPECT_EQ(logic.rowHeight(1), 40);
    select(std::string(45, 'b'));
    EXPECT_EQ(logic.rowHeight(1), 75);
    EXPECT_EQ(logic.rowHeight(0), 40);
    // One entry in all: neither the collapsed row 1 earlier nor row 0 was measured. Collapsed rows
    // have the fixed height of 40.
    EXPECT_EQ(measurer.measured, std::vector<std::string>{std::string(45, 'b')});
    EXPECT_TRUE(logged("row 1"));

    // Another selection shrinks it back; both rows are re-measured.
    log.clear();
    select("A");
    // The row that was expanded is reported before the newly expanded one.
    EXPECT_EQ(log, (std::vector<std::string>{"select 0", "row 1", "row 0"}));
    EXPECT_EQ(logic.rowHeight(1), 40);

    complete("E", "2024-05-06 08:00:00");
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    // A day header is 20 high, a task row 40.
    EXPECT_EQ(logic.rowHeight(0), 20);
    EXPECT_EQ(logic.rowHeight(1), 40);
}

// C is looked up again when the delay ends, not when the column is resized: "New" arrives in
// between, so row 3 gets selected. Row 2, expanded until then, and row 3 are both measured again.
TEST_F(TasksViewLogicTest, AfterAColumnResizeTheSelectedTaskIsSelectedAgain0Point05SecondsLater) {
    select("C");
    logic.columnDidResize();
    add("New", 0);
    log.clear();
    // The two steps add up to 0.04 and then 0.06 seconds, one on each side of the delay of 0.05.
    scheduler.advance(0.04);
    EXPECT_TRUE(log.empty());
    scheduler.advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"reload", "select 3", "row 2", "row 3"}));
}

// The arguments after the title are the width of the field and the lower edge of the visible part.
// Rows 0 and 1 are 40 high, so row 2 starts at 80.
TEST_F(TasksViewLogicTest, TypingRemeasuresTheRowAndScrollsItOrItsBottomStripIntoView) {
    select("C");
    logic.doubleClickRow(2);
    ASSERT_TRUE(logic.isEditing());
    log.clear();
    // One line: no change of height.
    logic.taskCellChangedTitle("short", 172, 400);
    EXPECT_TRUE(log.empty());
    // Three lines in a field of 165 + 7: the row grows to 75 and fits in the visible 400 points.
    logic.taskCellChangedTitle(std::string(45, 'x'), 172, 400);
    // The row's bottom is 80 + 75 = 155, above 400, so the whole row is scrolled to.
    EXPECT_EQ(log, (std::vector<std::string>{"row 2", "scroll 2"}));
    EXPECT_EQ(logic.rowHeight(2), 75);
    // Four lines, the table's visible part lower than the row's bottom (80 + 95): the last 30 points.
    log.clear();
    logic.taskCellChangedTitle(std::string(70, 'x'), 172, 150);
    // The bottom at 175 lies below 150. The strip is 30 high and starts at 175 - 30 = 145, which
    // keeps the line being typed in sight.
    EXPECT_EQ(log, (std::vector<std::string>{"row 2", "rect 145 30"}));
}

// ---- Adding and renaming ------------------------------------------------------------------------

TEST_F(TasksViewLogicTest, AddClearsTheSearchAndEditsTheNewTasksRowWithEmptyText) {
    search("C");
    ASSERT_EQ(rows(), "C");
    log.clear();
    logic.addButtonDidPressed();
    EXPECT_EQ(rows(), "New Task A B C D E Other");
    EXPECT_EQ(logic.searchString(), "");
    EXPECT_EQ(selectedTitle(), "New Task");
    EXPECT_TRUE(logged("key"));
    // Editing is the last step, since a later reload or selection would disturb the open editor.
    EXPECT_EQ(log.back(), "edit 0 new");
    EXPECT_EQ(*logic.editingTaskId(), logic.row(0).taskId);
}

// With this filter a new task would not be shown, so the logic asks first. The second button
// leaves the screen as it was, with no row in editing.
TEST_F(TasksViewLogicTest, AnAddTheFilterRefusesLeavesTheTable) {
    container().filterObject()->setDueDateFiltrationOption(HVFilterObject::DueOnDay);
    logic.addButtonDidPressed();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(1);
    EXPECT_FALSE(logic.isEditing());
    EXPECT_FALSE(logged("edit 0 new"));
}

// Spaces and tabs are cut from both ends only; the two spaces inside "a  b" stay. The return value
// is the title as stored, which the cell can then show.
TEST_F(TasksViewLogicTest, EndOfEditingTrimsTheTitleAndBlankGivesNewTask) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"  \t", "New Task"}, {"", "New Task"}, {" \tBuy milk \t", "Buy milk"}, {"a  b", "a  b"}};
    for (const Case& c : cases) {
        logic.doubleClickRow(1);
        EXPECT_EQ(logic.taskCellDidEndEditing(logic.row(1).taskId, c.typed), c.stored) << c.typed;
        EXPECT_EQ(logic.row(1).task->title(), c.stored);
        EXPECT_FALSE(logic.isEditing());
    }
    // The table gets the focus on the next turn.
    log.clear();
    scheduler.runPending();
    // The scheduler does not run inside the loop, so the four ends of editing leave four focus
    // calls waiting.
    EXPECT_EQ(log, std::vector<std::string>(std::size(cases), "focus"));
}

// "Other" is at row 5, where a double click opens nothing. When the edited task is gone, the typed
// text is dropped and an empty title comes back; no task is created for it.
TEST_F(TasksViewLogicTest, OtherIsNeverRenamedAndATaskGoneWhileEditedKeepsNothing) {
    logic.doubleClickRow(5);
    EXPECT_FALSE(logic.isEditing());
    logic.doubleClickRow(1);
    const std::string id = logic.row(1).taskId;
    task("B")->deleteFromParent();
    EXPECT_EQ(logic.taskCellDidEndEditing(id, "Renamed"), "");
    EXPECT_EQ(order(), "ACDE");
}

// With an editor that refuses to end, each action gives up before changing anything: the segment
// stays, no task is added or completed, and the timer is not opened.
TEST_F(TasksViewLogicTest, WhileATitleIsEditedTheScreenWaitsForTheEditorToEnd) {
    logic.doubleClickRow(1);
    editorEnds = false;
    EXPECT_FALSE(logic.canChangeSegment());
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    logic.addButtonDidPressed();
    logic.taskCellDoneAction(logic.row(0).taskId);
    logic.timerButtonDidPressed();
    EXPECT_EQ(logic.state(), KTTasksViewControllerLogic::ToDo);
    EXPECT_EQ(rows(), "A B C D E Other");
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(logic.contextMenu(0), std::nullopt);

    // An editor that ends commits first, then the action goes on.
    editorEnds = true;
    editorText = "Bee";
    // The commit renames B to "Bee" and then A is completed, so both changes show in the rows.
    logic.taskCellDoneAction(logic.row(0).taskId);
    EXPECT_EQ(rows(), "Bee C D E Other");
}

// ---- Done, Space, start -------------------------------------------------------------------------

TEST_F(TasksViewLogicTest, SpaceTogglesTheSelectedTaskAndSelectsTheRowNearIt) {
    struct Case {
        const char* name;
        int state;
        const char* selected; // null: none
        bool handled;
        const char* rowsAfter;
        const char* selectedAfter;
    } cases[] = {
        {"to-do", 0, "B", true, "A C D E Other", "C"},
        {"last to-do above Other", 0, "E", true, "A B C D Other", "Other"},
        {"Other", 0, "Other", true, "A B C D E Other", "Other"},
        {"none", 0, nullptr, false, "A B C D E Other", nullptr},
        {"done", 1, "A", true, "[05-06] B", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // States are set afresh for each case, because the case before may have completed or
        // reopened a task. For the Done segment A and B start completed; their day, 05-06, is that
        // of the virtual clock.
        for (const char* title : {"A", "B", "C", "D", "E"})
            task(title)->setCompletionState(
                c.state == 1 && std::string("AB").find(title) != std::string::npos ? 3 : 0);
        logic.segmentSelected(c.state);
        logic.update();
        if (c.selected) select(c.selected);
        // Without a selection row 0 is passed and the answer must be false: a valid row number
        // alone is not enough.
        EXPECT_EQ(logic.spacePressedForRow(logic.selectedRow().value_or(0)), c.handled);
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(selectedTitle(),
                  c.selectedAfter ? std::optional<std::string>(c.selectedAfter) : std::nullopt);
        logic.segmentSelected(0);
    }
}

// The id is taken while D still exists. Starting it after D is gone must not reach the delegate,
// not even with an id that nobody knows.
TEST_F(TasksViewLogicTest, StartSendsTheTaskToTheTimerAndATaskGoneGetsNothing) {
    logic.taskCellStartAction(task("C")->ID());
    const std::string gone = task("D")->ID();
    task("D")->deleteFromParent();
    logic.taskCellStartAction(gone);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"start " + task("C")->ID()});
}

// ---- Deleting and pasting -----------------------------------------------------------------------

TEST_F(TasksViewLogicTest, DeleteRemovesTheTaskAskedAboutEvenWhenRowsMoveUnderTheQuestion) {
    select("C");
    logic.deleteButtonPressed();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Are you sure you want delete selected task?");
    EXPECT_EQ(alerts.shown()[0].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    // A sync inserts a task above while the question shows.
    add("New", 0);
    logic.update();
    alerts.answer(0);
    EXPECT_EQ(order(), "NewABDE");
    // The row the task had (3) now shows D.
    EXPECT_EQ(selectedTitle(), "D");
}

// Three ways to delete nothing: no selection gives a beep, "Other" gives no question, and a task
// removed while the question was open leaves nothing to do when the answer comes.
TEST_F(TasksViewLogicTest, DeleteWithoutSelectionBeepsAndOtherAndGoneTasksAreKept) {
    logic.deleteButtonPressed();
    EXPECT_EQ(alerts.beepCount(), 1);
    select("Other");
    logic.deleteButtonPressed();
    EXPECT_EQ(alerts.shown().size(), 0u);

    select("B");
    logic.deleteButtonPressed();
    task("B")->deleteFromParent();
    alerts.answer(0);
    EXPECT_EQ(order(), "ACDE");

    select("C");
    logic.deleteButtonPressed();
    // The second button is Cancel. The keyboard goes back to the table after it.
    alerts.answer(1);
    EXPECT_EQ(order(), "ACDE");
    EXPECT_EQ(log.back(), "focus");
}

TEST_F(TasksViewLogicTest, DeletingTheLastRowSelectsTheRowAbove) {
    settings->setIsDefaultTaskVisible(false);
    // The setting is changed directly and not through the screen, so the test itself has the list
    // drop what it cached with "Other" and then calls update().
    list->clearCahedListsWithOther();
    logic.update();
    select("E");
    logic.deleteButtonPressed();
    alerts.answer(0);
    EXPECT_EQ(rows(), "A B C D");
    // E was at row 4. Only rows 0 to 3 are left, so the selection falls back to row 3.
    EXPECT_EQ(selectedTitle(), "D");
}

// A line of text becomes a task, and several keep their order. Without a selection "x" and "y" go
// above A; with B selected "z" goes between B and C.
TEST_F(TasksViewLogicTest, PasteGoesAfterTheSelectedTaskOrToTheTop) {
    pasteboard.setText("x\ny");
    logic.pasteFromBuffer();
    EXPECT_EQ(order(), "xyABCDE");
    select("B");
    pasteboard.setText("z");
    logic.pasteFromBuffer();
    EXPECT_EQ(order(), "xyABzCDE");
    EXPECT_EQ(rows(), "x y A B z C D E Other");
}

// ---- Search ---------------------------------------------------------------------------------------

TEST_F(TasksViewLogicTest, TheSearchRunsOnce0Point3SecondsAfterTheLastKey) {
    int runs = 0;
    // Counts search results as they are announced. The observer refers to a local variable and the
    // notification center outlives the test, so it is removed at the end.
    auto token = NotificationCenter::defaultCenter().addObserver(
        KTTasksContainer::didUpdateSearchResultNotification, nullptr, [&](const Notification&) { ++runs; });
    for (const char* text : {"D", "", "C"}) {
        logic.searchTextChanged(text);
        scheduler.advance(0.1);
    }
    EXPECT_EQ(runs, 0);
    scheduler.advance(0.19);
    EXPECT_EQ(rows(), "A B C D E Other");
    scheduler.advance(0.02);
    EXPECT_EQ(rows(), "C");
    const int afterTheRun = runs;
    // One search may announce more than one result, so the test asks for some and then checks that
    // no more follow.
    EXPECT_GT(afterTheRun, 0);
    scheduler.advance(1);
    EXPECT_EQ(runs, afterTheRun);
    NotificationCenter::defaultCenter().removeObserver(token);
}

// 100 characters are still accepted, 101 are not. The rejected text is also removed from the
// field, and the full list comes back.
TEST_F(TasksViewLogicTest, ASearchOver100CharactersIsEmptiedWithAnAlert) {
    search("C");
    search(std::string(100, 'C'));
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_EQ(logic.searchString(), std::string(100, 'C'));
    search(std::string(101, 'C'));
    EXPECT_EQ(logic.searchString(), "");
    EXPECT_TRUE(logged("search ''"));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Search string is too long.");
    EXPECT_EQ(rows(), "A B C D E Other");
}

// A search is run in each segment. The full rows at the end show that the search is gone from the
// list too and not only from the text field.
TEST_F(TasksViewLogicTest, LeavingTheScreenReturnsToToDoWithoutSearch) {
    search("C");
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    search("C");
    logic.viewWillDisappear();
    EXPECT_EQ(logic.state(), KTTasksViewControllerLogic::ToDo);
    EXPECT_EQ(logic.searchString(), "");
    EXPECT_EQ(rows(), "A B C D E Other");
    EXPECT_EQ(logic.expandedRow(), std::nullopt);
}

// ---- Sync, navigation, selecting by id ------------------------------------------------------------

TEST_F(TasksViewLogicTest, SyncAsksTheSessionThenTheNetworkOrOffersToLogIn) {
    delegate.session.loggedIn = true;
    logic.syncButtonDidPressed();
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"sync"});
    reachability.reachable = false;
    logic.syncButtonDidPressed();
    EXPECT_EQ(delegate.calls.size(), 1u);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "No internet connection");
    alerts.answer(0);

    // The network is still down here, yet the login question comes up. The session is therefore
    // checked before the network.
    delegate.session.loggedIn = false;
    for (int button : {0, 1, 2}) {
        logic.syncButtonDidPressed();
        EXPECT_EQ(alerts.shown().back().message, "Please log in first to enable the sync feature");
        EXPECT_EQ(alerts.shown().back().buttons, (std::vector<std::string>{"Login", "Sign Up", "Cancel"}));
        log.clear();
        alerts.answer(button);
        EXPECT_EQ(log, std::vector<std::string>{"focus"});
    }
    // Button 0 opens the settings window with action 1 and button 1 with action 0; Cancel opens
    // nothing. The keyboard returns to the table after any of the three.
    EXPECT_EQ(opener.launchActions, (std::vector<int>{1, 0}));
    EXPECT_EQ(delegate.calls.size(), 1u);
}

// Going to the timer keeps the selection, going to the filters drops it. Each closes the settings
// window and stops the sync control once, hence the counts of two.
TEST_F(TasksViewLogicTest, NavigationClosesTheSettingsWindowAndStopsTheSyncControl) {
    logic.setAnimateLoader(true);
    EXPECT_TRUE(logged("syncing"));
    select("B");
    logic.timerButtonDidPressed();
    EXPECT_EQ(selectedTitle(), "B");
    logic.showFilters();
    EXPECT_EQ(selectedTitle(), std::nullopt);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"timer", "filters"}));
    EXPECT_EQ(opener.closeCount, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "not syncing"), 2);
}

// An empty or unknown id leaves no selection rather than keeping D. In Done the id of a to-do task
// is not looked for in the other segment.
TEST_F(TasksViewLogicTest, SelectTaskWithIDRevealsATaskOfToDoOnly) {
    logic.selectTaskWithID(task("D")->ID());
    EXPECT_EQ(selectedTitle(), "D");
    EXPECT_TRUE(logged("scroll 3"));
    logic.selectTaskWithID("");
    logic.selectTaskWithID("unknown");
    EXPECT_EQ(selectedTitle(), std::nullopt);
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    logic.selectTaskWithID(task("D")->ID());
    EXPECT_EQ(selectedTitle(), std::nullopt);
}

// The state changes at once and only the buttons wait. The steps add up to 0.38 and 0.41 seconds,
// one on each side of the delay of 0.4.
TEST_F(TasksViewLogicTest, DetailsToggleRefreshesTheButtons0Point4SecondsLater) {
    logic.showHideDetailsButtonDidPress();
    EXPECT_TRUE(logic.isDetailsShown());
    log.clear();
    scheduler.advance(0.38);
    EXPECT_TRUE(log.empty());
    scheduler.advance(0.03);
    EXPECT_EQ(log, std::vector<std::string>{"buttons"});
}

// ---- Drag and drop --------------------------------------------------------------------------------

struct DropCase {
    const char* name;
    const char* dragged; // the title on the pasteboard; "-" for a drag of another kind
    std::size_t target;  // the row dropped above
    const char* order;   // afterwards
    bool otherShown = true;
    bool underSearch = false; // only B and D shown
    bool inDone = false;
    // Says whether the drop was taken, not whether anything moved: below "Other" and in Done it is
    // taken and the order stays.
    bool accepted = true;
};

class TasksViewDropTest : public TasksViewLogicTest, public ::testing::WithParamInterface<DropCase> {};

// Both settings of "Other" go through the same steps, so the rows are up to date before the drop.
// A search must be empty afterwards in each case, also where the drop was refused.
TEST_P(TasksViewDropTest, DropMovesTheTaskAsShown) {
    const DropCase& c = GetParam();
    settings->setIsDefaultTaskVisible(c.otherShown);
    list->clearCahedListsWithOther();
    logic.update();
    if (c.underSearch) {
        // The search finds notes as well as titles, so B and D can be shown together although
        // their titles share nothing.
        task("B")->setNote("find");
        task("D")->setNote("find");
        search("find");
        ASSERT_EQ(rows(), "B D");
    }
    if (c.inDone) logic.segmentSelected(KTTasksViewControllerLogic::Done);
    std::optional<std::vector<std::string>> ids;
    // A missing list stands for a drag that carries no task ids, which is refused. An existing
    // list may still name tasks that cannot be moved.
    if (std::string(c.dragged) != "-") ids = std::vector<std::string>{task(c.dragged)->ID()};
    EXPECT_EQ(logic.acceptDrop(ids, c.target), c.accepted);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(logic.searchString(), "");
}

// The target is a row as shown before the dragged task is taken out. A dropped above row 3 lands
// above D: "BCADE", not one place further. Under a search row 0 is B, so D goes right above B in
// the whole list; row 2 is past both shown rows, so B goes right after D, above the hidden E.
INSTANTIATE_TEST_SUITE_P(
    Drops, TasksViewDropTest,
    ::testing::Values(
        DropCase{.name = "ThirdAboveFirst", .dragged = "C", .target = 0, .order = "CABDE"},
        DropCase{.name = "FirstBetweenThirdAndFourth", .dragged = "A", .target = 3, .order = "BCADE"},
        DropCase{.name = "FirstAboveItself", .dragged = "A", .target = 0, .order = "ABCDE"},
        DropCase{.name = "FirstRightBelowItself", .dragged = "A", .target = 1, .order = "ABCDE"},
        DropCase{.name = "AboveOther", .dragged = "B", .target = 5, .order = "ACDEB"},
        DropCase{.name = "BelowShownOther", .dragged = "B", .target = 6, .order = "ABCDE"},
        DropCase{.name = "AtTheEndWithOtherHidden",
                 .dragged = "B",
                 .target = 5,
                 .order = "ACDEB",
                 .otherShown = false},
        DropCase{.name = "Other", .dragged = "Other", .target = 0, .order = "ABCDE", .accepted = false},
        DropCase{.name = "NotAReorderDrag", .dragged = "-", .target = 0, .order = "ABCDE", .accepted = false},
        DropCase{.name = "InDone", .dragged = "C", .target = 0, .order = "ABCDE", .inDone = true},
        // D above B as shown: by identity in the whole list.
        DropCase{.name = "UnderASearch", .dragged = "D", .target = 0, .order = "ADBCE", .underSearch = true},
        DropCase{.name = "UnderASearchAtTheEnd",
                 .dragged = "B",
                 .target = 2,
                 .order = "ACDBE",
                 .otherShown = false,
                 .underSearch = true}),
    [](const auto& info) { return std::string(info.param.name); });

// One id is unknown and the other belongs to a task that is no longer to do. The drop counts as
// taken, but C stays out of the to-do order.
TEST_F(TasksViewLogicTest, ADraggedTaskDoneMeanwhileMovesNothing) {
    const std::string id = task("C")->ID();
    task("C")->setCompletionState(3);
    EXPECT_TRUE(logic.acceptDrop(std::vector<std::string>{"gone", id}, 0));
    EXPECT_EQ(order(), "ABDE");
}

// A request is answered through the callback, with the task's id or with none for a refusal. Three
// requests give three answers, so a caller is not left waiting.
TEST_F(TasksViewLogicTest, ADragStartsOnlyInToDoAndWhenTheGuardAllows) {
    std::vector<std::optional<std::string>> answers;
    auto record = [&](std::optional<std::string> id) { answers.push_back(id); };
    logic.requestDrag(2, record);
    delegate.reorderAllowed = false;
    logic.requestDrag(2, record);
    delegate.reorderAllowed = true;
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    logic.requestDrag(0, record);
    EXPECT_EQ(answers,
              (std::vector<std::optional<std::string>>{task("C")->ID(), std::nullopt, std::nullopt}));
    EXPECT_FALSE(logic.validateDrop(0, false));
    logic.segmentSelected(KTTasksViewControllerLogic::ToDo);
    // Six rows are shown: 6 is the place after the last row and still valid, 7 is beyond it. The
    // call with true is refused although row 2 exists.
    EXPECT_TRUE(logic.validateDrop(6, false));
    EXPECT_FALSE(logic.validateDrop(2, true));
    EXPECT_FALSE(logic.validateDrop(7, false));
}

// ---- Context menu ---------------------------------------------------------------------------------

std::string menuText(const std::optional<KTTasksMenu>& menu) {
    std::string text;
    for (const auto& item : menu->items) {
        if (!text.empty()) text += " | ";
        text += item.action == Action::Separator ? "-" : item.title + (item.enabled ? "" : " (off)");
    }
    return text;
}

// With E completed the to-do rows are A to D and "Other" at row 4. "Other" can be started but
// neither completed nor deleted. Over a header, empty space or a row number past the end, the
// items that need a task are shown disabled. A done task's menu leaves out Start and Paste.
TEST_F(TasksViewLogicTest, TheMenuShowsAndEnablesItemsByWhatIsUnderThePointer) {
    complete("E", "2024-05-06 08:00:00");
    logic.update();
    const std::string allToDo = "Start_context_action | Done | - | Paste | - | Delete | - | Show Details | "
                                "Hide task \"Other\"";
    const std::string none = "Start_context_action (off) | Done (off) | - | Paste | - | Delete (off) | - | "
                             "Show Details | Hide task \"Other\"";
    struct Case {
        const char* name;
        int state;
        std::optional<std::size_t> row;
        bool hit; // a task row
        std::string items;
    } cases[] = {
        {"task row", 0, 1, true, allToDo},
        {"Other", 0, 4, true,
         "Start_context_action | Done (off) | - | Paste | - | Delete (off) | - | Show Details | "
         "Hide task \"Other\""},
        {"empty space", 0, std::nullopt, false, none},
        {"past the rows", 0, 9, false, none},
        {"Done header", 1, 0, false,
         "Start_context_action (off) | Undone (off) | - | Paste | - | Delete (off) | - | "
         "Show Details | Hide task \"Other\""},
        {"Done row", 1, 1, true, "Undone | - | Delete | - | Show Details | Hide task \"Other\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.segmentSelected(c.state);
        const auto menu = logic.contextMenu(c.row);
        EXPECT_EQ(menuText(menu), c.items);
        EXPECT_EQ(menu->taskId.has_value(), c.hit);
    }
    logic.segmentSelected(0);
    delegate.detailsShown = true;
    logic.performMenuAction(Action::ShowOtherTask, std::nullopt);
    // The item switches the setting and refreshes the rows by itself, without an update() from the
    // test.
    EXPECT_EQ(rows(), "A B C D");
    EXPECT_TRUE(menuText(logic.contextMenu(0)).ends_with("Hide Details | Show task \"Other\""));
}

// The menu carries the id of its task. After "New" is added row 1 shows A, yet B is completed; the
// same holds for C and Delete.
TEST_F(TasksViewLogicTest, MenuActionsActOnTheTaskUnderThePointerWhenTheMenuOpened) {
    const auto menu = logic.contextMenu(1); // B
    add("New", 0);
    logic.update();
    logic.performMenuAction(Action::Done, menu->taskId);
    EXPECT_EQ(order(), "NewACDE");

    const auto deleteMenu = logic.contextMenu(2); // C
    add("Newer", 0);
    logic.update();
    logic.performMenuAction(Action::Delete, deleteMenu->taskId);
    alerts.answer(0);
    EXPECT_EQ(order(), "NewerNewADE");

    pasteboard.setText("p");
    logic.performMenuAction(Action::Paste, logic.contextMenu(3)->taskId); // after D
    logic.performMenuAction(Action::Paste, std::nullopt);                 // at the top
    EXPECT_EQ(order(), "pNewerNewADpE");
    const auto goneMenu = logic.contextMenu(0);
    task("p")->deleteFromParent();
    // Both pasted tasks are called "p" and the lookup gives the first one, so the line is needed
    // twice.
    task("p")->deleteFromParent();
    // An id whose task is gone is not treated like no id: without an id the text is pasted at the
    // top, with this one nothing is pasted.
    logic.performMenuAction(Action::Paste, goneMenu->taskId);
    logic.performMenuAction(Action::Start, goneMenu->taskId);
    EXPECT_EQ(order(), "NewerNewADE");
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(TasksViewLogicTest, ClosingTheCountEditorCollapsesTheRow) {
    select("B");
    logic.countEditorDidClose();
    EXPECT_EQ(logic.expandedRow(), std::nullopt);
    EXPECT_EQ(log.back(), "reload");
}

// ---- Work arriving while the user acts ----------------------------------------------------------

// The selection was dropped when tasks above the selected one went away and its old row fell past
// the end of the list, although the task was still shown.
TEST_F(TasksViewLogicTest, UpdateKeepsTheSelectionOnItsTaskWhenTheListShrinksBelowItsRow) {
    select("Other");
    task("A")->deleteFromParent();
    task("B")->deleteFromParent();
    logic.update();
    EXPECT_EQ(rows(), "C D E Other");
    EXPECT_EQ(selectedTitle(), "Other");
}

// A search still pending when Add cleared it ran later and collapsed the new task's row under its
// editor, so a long title no longer grew the row.
TEST_F(TasksViewLogicTest, ASearchPendingWhenAddClearsItDoesNotRunLater) {
    logic.searchTextChanged("C");
    logic.addButtonDidPressed();
    ASSERT_TRUE(logic.isEditing());
    // One second is well past the search delay of 0.3, so a search still waiting would have run by
    // now.
    scheduler.advance(1);
    EXPECT_EQ(logic.expandedRow(), 0u);
    logic.taskCellChangedTitle(std::string(45, 'x'), 172, 400);
    EXPECT_EQ(logic.rowHeight(0), 75);
}

// A column resize while a title was being edited reloaded the rows under the open editor 0.05 s
// later; the view's reset closes the editor and the typing is lost.
TEST_F(TasksViewLogicTest, AResizeWhileATitleIsEditedReloadsNothingUnderTheEditor) {
    select("B");
    logic.doubleClickRow(1);
    ASSERT_TRUE(logic.isEditing());
    logic.columnDidResize();
    log.clear();
    scheduler.advance(0.1);
    EXPECT_FALSE(logged("reload"));
    // Skipping the reload must not cost the selection, which stays on the row being edited.
    EXPECT_EQ(selectedTitle(), "B");
}

// A drop whose target task was removed meanwhile (before the rows were read again) appended the
// dragged task below "Other".
TEST_F(TasksViewLogicTest, ADropAboveATaskRemovedMeanwhileMovesNothing) {
    const std::string dragged = task("C")->ID();
    task("A")->deleteFromParent();
    EXPECT_TRUE(logic.acceptDrop(std::vector<std::string>{dragged}, 0));
    EXPECT_EQ(order(), "BCDE");
    EXPECT_TRUE(container().childItems().back()->ID() == KTTask::defaultTaskID());
}

// A drop made when the list was replaced (sync) before the rows were read again moved nothing: the
// rows' task objects were no longer in the list. It moves the same tasks of the new list by id.
TEST_F(TasksViewLogicTest, ADropAfterTheListWasReplacedMovesTheSameTasksByID) {
    // The tasks are collected first because the next loop changes the list. The pointers also keep
    // the old tasks alive after they are removed.
    std::vector<std::shared_ptr<ZKTreeItem>> copies;
    for (const auto& child : container().childItems())
        if (!std::static_pointer_cast<KTTask>(child)->isDefaultTask()) copies.push_back(child);
    for (const auto& child : copies) {
        auto copy = countedTask(child->title());
        copy->setID(child->ID());
        child->deleteFromParent();
        // Inserting just above "Other" puts the copies in the order they were collected, so the
        // new list reads "ABCDE" again.
        container().addChild(copy, container().totalChildsCount() - 1);
    }
    ASSERT_EQ(order(), "ABCDE");
    EXPECT_TRUE(logic.acceptDrop(std::vector<std::string>{task("C")->ID()}, 0));
    EXPECT_EQ(order(), "CABDE");
}

// "Done" chosen in the menu of a to-do task that a timer completed while the menu was open reopened
// the task: the toggle acted on a state the user never saw.
TEST_F(TasksViewLogicTest, MenuDoneOnATaskCompletedMeanwhileLeavesItDone) {
    const auto menu = logic.contextMenu(1); // B
    task("B")->setCompletionState(3);
    logic.performMenuAction(Action::Done, menu->taskId);
    EXPECT_TRUE(task("B")->isCompleted());

    complete("C", "2024-05-06 08:00:00");
    logic.segmentSelected(KTTasksViewControllerLogic::Done);
    const auto doneMenu = logic.contextMenu(logic.rowOfTask(task("C")->ID()).value());
    task("C")->setCompletionState(0);
    logic.performMenuAction(Action::Done, doneMenu->taskId);
    EXPECT_FALSE(task("C")->isCompleted());
}

// A reload skipped while a title was edited (a sync removing and adding tasks) was never made up
// for: after the editor closed, the rows still showed the removed task and missed the new one.
TEST_F(TasksViewLogicTest, AReloadSkippedWhileATitleWasEditedRunsOnceTheEditorCloses) {
    select("B");
    logic.doubleClickRow(1);
    task("D")->deleteFromParent();
    add("New", 0);
    logic.update();
    // The removed D is still shown, which proves that the update really was held back.
    ASSERT_EQ(rows(), "A B C D E Other");
    logic.taskCellDidEndEditing(logic.row(1).taskId, "B");
    scheduler.runPending();
    EXPECT_EQ(rows(), "New A B C E Other");
    EXPECT_EQ(selectedTitle(), "B");
}

// Selecting a task by id (details shortcut) while a title was edited moved the selection under the
// open editor; the view dropped the editor without its text, and the screen stayed in editing mode.
TEST_F(TasksViewLogicTest, SelectingATaskByIDEndsTheTitleEditingFirst) {
    logic.doubleClickRow(1);
    editorText = "Bee";
    logic.selectTaskWithID(task("D")->ID());
    EXPECT_FALSE(logic.isEditing());
    EXPECT_EQ(logic.titleForTaskWithID(logic.row(1).taskId), "Bee");
    EXPECT_EQ(selectedTitle(), "D");
}

// The interval-count popover, changed or closed while a title was edited (opened before, then a
// new task added by shortcut), reloaded the rows under the open editor.
TEST_F(TasksViewLogicTest, TheCountEditorReloadsNothingUnderAnOpenTitleEditor) {
    select("B");
    logic.doubleClickRow(1);
    log.clear();
    logic.countEditorDidChange();
    logic.countEditorDidClose();
    EXPECT_FALSE(logged("reload"));
    EXPECT_EQ(logic.expandedRow(), 1u);
    logic.taskCellDidEndEditing(logic.row(1).taskId, "B");
    scheduler.runPending();
    EXPECT_TRUE(logged("reload"));
}

} // namespace
