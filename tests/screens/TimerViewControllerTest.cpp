/*
 * Tests the timer screen against fakes for the task list, the alerts and the clock, with an owner
 * that answers the screen's questions and writes down the actions it asks for. Tests change the
 * fake list or timer, then either refresh the screen directly or advance the scheduler by 0.5 s,
 * the screen's refresh period, and check the widgets and the recorded calls. Completing a task is
 * in two steps: the press starts a title slide, and the task is completed when the slide ends.
 * Changes made between those steps, or while the drop list is open, are where several tests look
 * for a wrong task being taken.
 */
#include "controls/ZKButton_event.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpTitleField.h"
#include "controls/ZKPopUpView.h"
#include "platform/desktop/Appearance.h"
#include "platform/foundation/NotificationCenter.h"
#include "screens/KTRoundedProgressView.h"
#include "screens/KTTimerViewController.h"
#include "settings/KTAppSettings.h"
#include "tests/controls/GoldenImage.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/shell/FakeShellModel.h"
#include "timer/KTPomodoroTimer.h"

#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The navigation controller's side: answers from the fake root, records every action.
struct Owner : KTTimerViewControllerDataSource, KTTimerViewControllerDelegate {
    // Holds a reference, so the root must outlive the owner; the fixture declares it first.
    explicit Owner(FakeRootModel& root) : root(root) {}

    KTTasksListModel* tasksList() const override { return &root.list(); }
    KTAppSettings* appSettings() const override { return root.settings(); }
    std::uint64_t timerViewControllerTodayCompletedPomodoros() const override { return today; }

    void timerViewControllerSetSelectedTaskID(const std::string& id) override {
        calls.push_back("select " + id);
        // The choice is written back as well as recorded, so the screen's next update finds the
        // new task selected, as it would after a real selection.
        root.list().selectedId = id;
    }
    void timerViewControllerStartStopTimerButtonPressed() override { calls.push_back("start/stop"); }
    void timerViewControllerSkipButtonPressed() override { calls.push_back("skip"); }
    void timerViewControllerAddTaskWithTitle(const std::string& title,
                                             std::function<void(bool)> done) override {
        calls.push_back("add " + title);
        // Answers before returning, and with false, so the screen's callback runs inside its own
        // call.
        done(false);
    }
    void timerViewControllerTasksListButtonDidPressed() override { calls.push_back("task list"); }
    // Counted apart from the calls: ticks would otherwise mix into the lists that tests compare
    // exactly.
    void timerViewControllerTimerSchedule() override { ++schedules; }
    void timerViewControllerShowReports() override { calls.push_back("reports"); }
    void timerViewControllerShowSettings() override { calls.push_back("settings"); }
    void timerViewControllerShowAbout() override { calls.push_back("about"); }
    void timerViewControllerQuit() override { calls.push_back("quit"); }
    bool timerViewControllerNeedShowNewsBadge() const override { return badge; }
    void timerViewControllerOpenNews() override { calls.push_back("news"); }

    FakeRootModel& root;
    std::uint64_t today = 0;
    bool badge = false;
    int schedules = 0;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Wires a screen to the owner and the fakes. The order of the members matters: the temporary
// folder and the environment variable come first, then the fakes, then the owner, and the screen
// last, so it is built when all the others exist and is destroyed before them.
class TimerViewControllerTest : public ::testing::Test {
  protected:
    TimerViewControllerTest() {
        // The goal behind the "/8" that the today label is expected to show.
        list().settings->setPomodorosPerDay(8);
        screen->setDelegate(&owner);
        screen->setDataSource(&owner);
    }
    ~TimerViewControllerTest() override {
        // Runs before the members go, while the screen is still whole, so its destruction begins
        // without a data source. The delegate stays set, which is why the owner has to outlive the
        // screen.
        if (screen) screen->setDataSource(nullptr);
    }

    FakeTaskListModel& list() { return root.list(); }
    KTPomodoroTimer& timer() { return *list().timer(); }
    ZKPopUpView& popUp() { return *screen->popUpView(); }
    // Three tasks and the default task, shown in that order.
    void addTasks(int count = 3) {
        // Numbered from 1, so "t3" is titled "Task 3" and stands at row 2.
        for (int i = 1; i <= count; ++i)
            list().addFakeTask({"t" + std::to_string(i), "Task " + std::to_string(i)});
    }
    // Moves the selection in the list itself, not through the owner, so no "select" call is
    // recorded and the calls a test compares come from the screen alone.
    void select(const std::string& id) {
        list().selectedId = id;
        screen->updateContent();
    }
    void finishSlide() {
        QPropertyAnimation* slide = popUp().titleSlideAnimation();
        // A failed assertion leaves just this helper, not the test that called it.
        ASSERT_NE(slide, nullptr);
        // Reaching the end finishes the animation at once, so the work that waits for the slide is
        // done when this returns.
        slide->setCurrentTime(slide->duration());
    }
    QString todayText() {
        // The label holds rich text; the markup is stripped so that tests compare what the user
        // reads.
        return QTextDocumentFragment::fromHtml(screen->todayLabel()->text()).toPlainText();
    }

    TemporaryFolder folder;
    ScopedEnvironment home{"TRELLUNE_HOME", folder.path()};
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    FakeRootModel root;
    Owner owner{root};
    std::unique_ptr<KTTimerViewController> screen = std::make_unique<KTTimerViewController>();
};

TEST_F(TimerViewControllerTest, SkipButtonAndToolTipsFollowTheTimer) {
    // In a break the skip button is hidden while the timer runs, as the round button then skips by
    // itself. In work it is the other way about: shown while running or paused, hidden otherwise.
    const struct {
        bool isRest;
        std::int64_t state;
        bool skipShown;
        QString skipTip;
        QString roundTip; // "unchanged" keeps the previous one
    } cases[] = {
        {true, ZKTimerState::Idle, true, "Skip Break", "Start Break (Space)"},
        {true, ZKTimerState::Running, false, "Skip Break", "Skip Break (Space)"},
        {true, ZKTimerState::Paused, true, "Skip Break", "unchanged"},
        {true, ZKTimerState::Completed, true, "Skip Break", "Start Work (Space)"},
        {false, ZKTimerState::Idle, false, "Skip Work Interval", "Start Work (Space)"},
        {false, ZKTimerState::Running, true, "Skip Work Interval", "Pause Work (Space)"},
        {false, ZKTimerState::Paused, true, "Skip Work Interval", "Continue Work (Space)"},
        {false, ZKTimerState::Completed, false, "Skip Work Interval", "Start Break (Space)"},
        {false, ZKTimerState::Skipped, false, "Skip Work Interval", "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rest " << c.isRest << " state " << c.state);
        timer().setIsRest(c.isRest);
        timer().setCompletionState(c.state);
        // A marker that shows whether the tick wrote a tip: it must survive for a paused break and
        // for skipped work, and be replaced in the other rows.
        screen->timerButton()->setToolTip("unchanged");
        scheduler.advance(0.5);
        // isHidden(), not isVisible(): this test does not show the screen, and a child of an
        // unshown window is not visible whatever its own setting.
        EXPECT_EQ(!screen->skipButton()->isHidden(), c.skipShown);
        EXPECT_EQ(screen->skipButton()->toolTip(), c.skipTip);
        EXPECT_EQ(screen->timerButton()->toolTip(), c.roundTip);
    }
}

// The done button's tip named the Mac key (⌘D); the key here is Ctrl+D.
TEST_F(TimerViewControllerTest, TheDoneButtonsToolTipNamesThisDesktopsKey) {
    EXPECT_EQ(screen->doneButton()->toolTip().toStdString(), "Mark as completed (Ctrl+D)");
}

TEST_F(TimerViewControllerTest, TodayLabelReadsTheCountAgainstTheGoal) {
    owner.today = 3;
    scheduler.advance(0.5);
    EXPECT_EQ(todayText(), "Today 3/8");
    // Changes the goal and not the count, so the label must take both afresh from their sources at
    // a tick.
    list().settings->setPomodorosPerDay(10);
    scheduler.advance(0.5);
    EXPECT_EQ(todayText(), "Today 3/10");
}

TEST_F(TimerViewControllerTest, ASelectedTaskTheSearchHidesIsListedFirstAndSelected) {
    addTasks(2);
    // The last argument keeps the task out of the filtered list, as a search that does not match
    // it would.
    list().addFakeTask({"hidden", "Hidden task"}, false);
    select("hidden");
    EXPECT_EQ(screen->selectedIndex(), 0u);
    EXPECT_EQ(popUp().indexOfSelectElement(), 0);
    EXPECT_EQ(screen->popUpViewElementWithIndex(&popUp(), 0), "Hidden task");
    // Two filtered tasks plus the hidden one put in front of them.
    EXPECT_EQ(screen->numberElementsforPopUpView(&popUp()), 3);
    select("t2");
    // With "t2" selected the extra row is gone: Task 1 is row 0 and Task 2 row 1. Were the hidden
    // task still in front, this would be 2.
    EXPECT_EQ(popUp().indexOfSelectElement(), 1);
}

TEST_F(TimerViewControllerTest, AChoiceFromTheListSelectsTheTaskShownThereEvenIfTheListChangedMeanwhile) {
    addTasks(2);
    select("t1");
    list().removeFakeTask("t1");
    list().addFakeTask({"t3", "Task 3"});
    NotificationCenter::defaultCenter().post("KTTasksListDidUpdateSearchResult");
    // No tick has passed since the change, so the rows shown are still Task 1 and Task 2, and row
    // 1 means "t2". Looked up in the changed list, row 1 would be "t3".
    screen->popUpViewDidSelectElementWithIndex(&popUp(), 1);
    EXPECT_EQ(owner.calls, Calls{"select t2"});
    EXPECT_EQ(popUp().indexOfSelectElement(), 0) << "the list shown again: Task 2, Task 3";
}

TEST_F(TimerViewControllerTest, TheTaskListOpensAtTheSelectedTaskAndAKeyChoiceSelectsTheNextByItsId) {
    // Enough rows that the selected one, 1499, lies far from the top and the list must move to it
    // on opening.
    addTasks(2'000);
    select("t1500");
    popUp().showDropList();
    ZKPopUpList& drop = *popUp().dropList();
    ASSERT_TRUE(drop.isVisible());
    EXPECT_EQ(drop.listView()->currentIndex().row(), popUp().indexOfSelectElement());
    // One step down from "t1500" and Return must give "t1501": the choice goes out as an id, not
    // as a row.
    QTest::keyClick(drop.listView(), Qt::Key_Down);
    QTest::keyClick(drop.listView(), Qt::Key_Return);
    EXPECT_FALSE(drop.isVisible());
    EXPECT_EQ(owner.calls, Calls{"select t1501"});
}

// The open list drew each row from the task list as it stood at that paint, while a choice took
// the task of the list as it stood when the list opened: once the list changed, a click on the
// row showing "Task 3" selected Task 2. A change seen first by a paint then kept the list open.
TEST_F(TimerViewControllerTest, AnOpenListChoosesTheTaskItShowsAndClosesOnTheNextTickAfterAChange) {
    addTasks(2);
    select("t1");
    popUp().showDropList();
    ZKPopUpList& drop = *popUp().dropList();
    ASSERT_TRUE(drop.isVisible());
    // The filtered list goes from t1, t2 to t2, t3 under the open drop list, so row 1 means a
    // different task before and after.
    list().removeFakeTask("t1");
    list().addFakeTask({"t3", "Task 3"});
    NotificationCenter::defaultCenter().post("KTTasksListDidUpdateSearchResult");
    drop.grab(); // the rows in sight are drawn again
    // Read after the repaint, so this is what the user would see in the row. Which of the two
    // tasks it is does not matter to the test, as long as the choice below agrees with it.
    const QString shown = drop.model()->index(1).data().toString();
    drop.activate(1);
    ASSERT_EQ(owner.calls.size(), 1u);
    // Cuts the "select " that the owner puts before an id, leaving the id to look the title up by.
    const std::string chosen = owner.calls.front().substr(std::string("select ").size());
    EXPECT_EQ(shown.toStdString(), list().taskByID(chosen)->localizedTitle);

    owner.calls.clear();
    // The second half makes no choice: it opens the list on t2, t3 and takes a row away.
    popUp().showDropList();
    ASSERT_TRUE(drop.isVisible());
    list().removeFakeTask("t2");
    NotificationCenter::defaultCenter().post("KTTasksListDidUpdateSearchResult");
    // Lets a paint meet the change before the tick does; the tick must still notice it and close
    // the list.
    drop.grab();
    scheduler.advance(0.5);
    EXPECT_FALSE(drop.isVisible()) << "its rows are not the list's any more";
    EXPECT_TRUE(owner.calls.empty());
    popUp().showDropList();
    EXPECT_EQ(drop.model()->index(0).data().toString(), "Task 3");
    // Row 1 existed when the list was last open, so an element here would be left over from then.
    EXPECT_FALSE(drop.model()->elementAt(1)) << "Task 3 alone";
    drop.hide();
}

TEST_F(TimerViewControllerTest, OnlyTheDefaultTaskOffersEntryAndHidesDoneAndProgress) {
    list().addFakeTask({"other", "Other", true, true});
    // One of four planned is done, so there is progress to show and the label below is hidden
    // because of the task, not for want of a plan.
    list().progress["other"] = {4, 1};
    select("other");
    EXPECT_EQ(screen->popUpViewNeedShowTextField(&popUp()), true);
    EXPECT_TRUE(screen->doneButton()->isHidden());
    EXPECT_TRUE(screen->taskProgressLabel()->isHidden());
    // Calls the handler past the hidden button: it must refuse by itself, with a beep and nothing
    // completed.
    screen->doneButtonDidPressed();
    EXPECT_EQ(alerts.beepCount(), 1);
    EXPECT_TRUE(list().completedIds.empty());
}

TEST_F(TimerViewControllerTest, TaskProgressShowsDoneAgainstPlannedOnlyWhenPlanned) {
    addTasks(2);
    // Planned first, then done: {4, 2} reads "2/4". A planned count of -1, as for "t2", stands for
    // no plan, and then three done are not shown either.
    list().progress["t1"] = {4, 2};
    list().progress["t2"] = {-1, 3};
    select("t1");
    EXPECT_FALSE(screen->taskProgressLabel()->isHidden());
    EXPECT_EQ(screen->taskProgressLabel()->text(), "2/4");
    select("t2");
    EXPECT_TRUE(screen->taskProgressLabel()->isHidden());
    // The text is emptied too, so "2/4" from the task before does not linger in the hidden label.
    EXPECT_EQ(screen->taskProgressLabel()->text(), "");
}

TEST_F(TimerViewControllerTest, DoneOnTheLastOfThreeCompletesItAndSelectsTheFirst) {
    addTasks();
    select("t3");
    screen->doneButtonDidPressed();
    // A second press while the title slides could otherwise start another completion before the
    // first has ended.
    EXPECT_FALSE(screen->doneButton()->isEnabled()) << "during the slide";
    EXPECT_TRUE(list().completedIds.empty());
    finishSlide();
    EXPECT_EQ(list().completedIds, Calls{"t3"});
    // After the last row the selection wraps round to the first.
    EXPECT_EQ(owner.calls, Calls{"select t1"});
    EXPECT_TRUE(screen->doneButton()->isEnabled());
    EXPECT_EQ(popUp().indexOfSelectElement(), 0);
}

TEST_F(TimerViewControllerTest, DoneOnASingleTaskCompletesItWithoutChangingTheSelection) {
    addTasks(1);
    select("t1");
    screen->doneButtonDidPressed();
    finishSlide();
    EXPECT_EQ(list().completedIds, Calls{"t1"});
    // With no other task in the list there is nothing to move on to, so the owner is not asked to
    // select.
    EXPECT_TRUE(owner.calls.empty());
}

// Done completed whatever was selected when the slide ended: a selection moved meanwhile (a link,
// the widget, a sync) completed the wrong task.
TEST_F(TimerViewControllerTest, DoneCompletesTheTaskSelectedWhenPressedByIdAndLeavesOneGoneMeanwhile) {
    addTasks();
    select("t1");
    screen->doneButtonDidPressed();
    // Moves the selection behind the screen's back, without a refresh, between the press and the
    // end of the slide.
    list().selectedId = "t3";
    finishSlide();
    EXPECT_EQ(list().completedIds, Calls{"t1"});
    // The next task is counted from the completed "t1", giving "t2"; counted from the moved
    // selection "t3" it would have wrapped to "t1".
    EXPECT_EQ(owner.calls, Calls{"select t2"});

    select("t2");
    screen->doneButtonDidPressed();
    // The remembered id now leads to no task, so when the slide ends there is nothing to complete
    // and the ids stay as they were.
    list().removeFakeTask("t2");
    finishSlide();
    EXPECT_EQ(list().completedIds, Calls{"t1"}) << "a task gone meanwhile is not completed";
}

TEST_F(TimerViewControllerTest, DoneWithAnEmptyEntryDoesNothingSilently) {
    addTasks();
    select("t1");
    popUp().setIndexOfSelectElement(0);
    // Opens the title for typing and empties it, so the press finds an entry in progress with no
    // name in it.
    popUp().startEditingTitleField();
    popUp().titleField()->clear();
    screen->doneButtonDidPressed();
    EXPECT_EQ(alerts.beepCount(), 0);
    // No slide was ever made, so the press stopped before the first step of completing and not
    // merely before the last.
    EXPECT_EQ(popUp().titleSlideAnimation(), nullptr);
    EXPECT_TRUE(list().completedIds.empty());
}

// The screen refreshed every half second for as long as something held it, also after it had
// left the stack.
TEST_F(TimerViewControllerTest, RefreshRunsEveryHalfSecondUntilTheScreenLeaves) {
    // A baseline, as the screen may have asked for a schedule before the test begins; just the
    // growth is compared.
    const int before = owner.schedules;
    scheduler.advance(1);
    // One second holds two refreshes of half a second, each asking the owner once.
    EXPECT_EQ(owner.schedules, before + 2);
    // Leaving the stack must end the refresh although the fixture still holds the screen; the next
    // two seconds would have brought four more.
    screen->zkViewControllerWillDesappear();
    scheduler.advance(2);
    EXPECT_EQ(owner.schedules, before + 2);

    auto second = std::make_unique<KTTimerViewController>();
    second->setDelegate(&owner);
    // The second screen is not told that it leaves: pressing its task list button has to stop its
    // refresh by itself.
    second->tasksListButtonDidPressed();
    EXPECT_EQ(owner.calls, Calls{"task list"});
    scheduler.advance(2);
    EXPECT_EQ(owner.schedules, before + 2);
}

TEST_F(TimerViewControllerTest, RefreshesDoNotReadTheTaskListAgain) {
    addTasks();
    select("t2");
    // Taken after select(), whose update may read the list; the ten ticks that follow must add no
    // read.
    const int reads = list().filteredReads;
    scheduler.advance(5);
    EXPECT_EQ(list().filteredReads, reads);
    // The notification marks the rows kept by the screen as out of date, and a single new read
    // replaces them.
    NotificationCenter::defaultCenter().post("KTTasksListDidUpdateSearchResult");
    scheduler.advance(0.5);
    EXPECT_EQ(list().filteredReads, reads + 1) << "a new search result changes the list";
}

// Counts the paint and tool-tip change events of a widget and everything inside it.
struct PaintCounter : QObject {
    // Watches the widgets that exist now; a child made later is not counted. Qt drops the filters
    // when the counter is destroyed, so it may go before the widgets.
    explicit PaintCounter(QWidget& top) {
        top.installEventFilter(this);
        for (QWidget* child : top.findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        if (event->type() == QEvent::ToolTipChange) ++toolTipChanges;
        // Passes the event on, so that counting does not stop the widgets from painting.
        return false;
    }
    int paints = 0;
    int toolTipChanges = 0;
};

// Every tick restarted the ring's animation and repainted the whole screen, so a shown idle
// screen kept the application busy.
TEST_F(TimerViewControllerTest, TicksOfAnIdleShownScreenPaintNothing) {
    addTasks();
    owner.today = 2;
    select("t2");
    // A hidden widget gets no paint events, so without this the test would pass whatever the ticks
    // did.
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // The first ticks take up the shown geometry; its animations end and what they left is
    // painted now, before the count.
    scheduler.advance(0.5);
    QCoreApplication::processEvents();
    scheduler.advance(0.5);
    // Running animations are taken to their end; left alone they would go on asking for paints
    // during the count.
    for (QAbstractAnimation* animation : screen->findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->totalDuration());
    // Paints at once rather than at the next pass of the event loop, so this paint falls before
    // the counter exists.
    screen->repaint();
    PaintCounter counter(*screen);
    // Three seconds of ticks, with the event loop run after each so that any update it asked for
    // can be delivered.
    for (int tick = 0; tick < 6; ++tick) {
        scheduler.advance(0.5);
        QCoreApplication::processEvents();
    }
    // Paints come a frame after the update that asked for them.
    EXPECT_FALSE(QTest::qWaitFor([&] { return counter.paints > 0; }, 300));
    // Qt sends this event for each setToolTip call, even with the same text, so zero means that
    // the ticks did not set the tips again.
    EXPECT_EQ(counter.toolTipChanges, 0);

    // A change still shows at the next tick.
    owner.today = 3;
    scheduler.advance(0.5);
    EXPECT_EQ(todayText(), "Today 3/8");
    // The count was still 0 after the idle ticks, so one paint is enough to prove that the change
    // was drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

// A late tick after sleep: the running timer is past its end and not yet completed.
TEST_F(TimerViewControllerTest, TimePastTheEndShowsNoTimeAndAnEmptyRing) {
    timer().setDuration(1500);
    timer().start();
    // Five seconds past the 1500. The time left is unsigned where the button reads it, so 1500 -
    // 1505 must be held at 0 or it would wrap to a huge number.
    scheduler.advance(1505);
    screen->updateContent();
    KTRoundedProgressView& ring = *screen->timerButton()->progressView();
    EXPECT_EQ(screen->timerButton()->label()->text(), "00:00");
    // The length is still 1500, so nothing left means an empty ring, unlike a length of zero,
    // which the button shows as full.
    EXPECT_DOUBLE_EQ(ring.progress(), 0.0);
}

TEST_F(TimerViewControllerTest, OptionsOpenTheMenuOrTheNewsWhileTheBadgeShows) {
    // Built by hand and passed straight to the handler, so the screen need not be shown or laid
    // out; the same press serves both cases.
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    owner.badge = true;
    screen->updateNewsBtnState();
    EXPECT_FALSE(screen->newsButton()->isHidden());
    screen->buttonDidPressedWithEvent(screen->optionsButton(), press);
    EXPECT_EQ(owner.calls, Calls{"news"});
    // While the badge shows, the press goes to the news instead of the menu, so no menu has been
    // made yet.
    EXPECT_EQ(screen->optionsMenu(), nullptr);

    owner.badge = false;
    screen->updateNewsBtnState();
    EXPECT_TRUE(screen->newsButton()->isHidden());
    screen->buttonDidPressedWithEvent(screen->optionsButton(), press);
    // The handler has returned with the menu still open, so the test can read and trigger its
    // entries.
    QMenu* menu = screen->optionsMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles.join(","), "Reports,Export to CSV,Settings,About,-,Quit");
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->text() != "Export to CSV") action->trigger();
    // The calls were not cleared, so "news" from the first press still leads the list.
    EXPECT_EQ(owner.calls, (Calls{"news", "reports", "settings", "about", "quit"}));
    // trigger() runs an action without closing the menu, so it is closed here.
    menu->close();
}

// The export's result was dropped: a write that failed looked like one that worked.
TEST_F(TimerViewControllerTest, AFailedExportShowsTheErrorAndASecondPanelIsRefused) {
    // The fake list gives this text as the result of the export, as a failed write would.
    list().exportError = "Rename failed: /nowhere/Trellune.csv";
    screen->exportButtonDidPressed();
    QFileDialog* panel = screen->exportPanel();
    ASSERT_NE(panel, nullptr);
    // A second press while the panel is open must neither open another nor replace the one the
    // user is filling in.
    screen->exportButtonDidPressed();
    EXPECT_EQ(screen->exportPanel(), panel);
    panel->selectFile(QString::fromStdString(folder.path() + "/Trellune.csv"));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object; in
    // the same thread it runs before this returns.
    QMetaObject::invokeMethod(panel, "accept");
    EXPECT_EQ(screen->exportPanel(), nullptr);
    // One path from two presses: the refused one did not export either.
    ASSERT_EQ(list().exportPaths.size(), 1u);
    EXPECT_EQ(list().exportPaths.front(), folder.path() + "/Trellune.csv");
    ASSERT_EQ(alerts.shown().size(), 1u);
    // The alert must carry the reason the list gave, not just say that something failed.
    EXPECT_EQ(alerts.shown().front().informativeText, "Rename failed: /nowhere/Trellune.csv");
}

TEST_F(TimerViewControllerTest, GoldenRunningWorkInLightAndDark) {
    addTasks();
    list().progress["t2"] = {4, 2};
    owner.today = 3;
    select("t2");
    timer().setDuration(1500);
    timer().start();
    // 600 of 1500 s have passed, so the pictures show 15:00 left and a ring at three fifths.
    scheduler.advance(600);
    screen->updateContent();
    // A picture taken in mid-sweep would depend on real time. It is called again after the switch
    // to dark, in case the recolouring has set the ring moving.
    auto ringAtRest = [&] {
        QVariantAnimation* ring = screen->timerButton()->progressView()->fillAnimation();
        ring->setCurrentTime(ring->duration());
    };
    ringAtRest();
    EXPECT_TRUE(matchesGolden(screen->grab().toImage(), "timer-screen-running-work"));
    Appearance::instance().setMode(Appearance::Mode::Dark);
    ringAtRest();
    EXPECT_TRUE(matchesGolden(screen->grab().toImage(), "timer-screen-running-work-dark"));
    // The fixture does not restore the shared appearance, so the test does. The checks above are
    // EXPECTs, which carry on after a failure, so this line is still reached.
    Appearance::instance().setMode(Appearance::Mode::Light);
}

// The screen's base hides it as it goes, which ends a task name being typed: that end must not
// reach the screen, whose own part is gone by then (undefined behaviour).
TEST_F(TimerViewControllerTest, TheScreenGoesWithATaskNameBeingTyped) {
    addTasks();
    select("t1");
    screen->show();
    screen->activateWindow();
    // A field takes the keyboard focus just in an active window, and without the focus its
    // destruction would not end an edit as the test needs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    // Opens the selected task's title for typing, as a user would.
    QTest::mouseDClick(&popUp(), Qt::LeftButton, {}, popUp().rect().center());
    ASSERT_TRUE(popUp().titleField()->hasFocus());
    QTest::keyClicks(popUp().titleField(), "Renamed"); // the fixture then lets the screen go
}

} // namespace
