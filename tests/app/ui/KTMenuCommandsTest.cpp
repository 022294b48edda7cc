/*
 * Checks which screen or window each menu command reaches, and when it beeps instead. The fake
 * host and the fixture's fake screens write to one shared log, so the order of calls across them
 * can be compared as a single string. run() clears that log, calls one command and returns what it
 * did; work put off until after a slide appears later, when the test advances the scheduler. The
 * last tests send key events to real Qt windows, to check the shortcuts that lead to the commands.
 */
#include "app/ui/KTMenuCommands.h"

#include "tests/app/ui/NavigationFixture.h"
#include "timer/KTPomodoroTimer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

// A host whose key window the test sets; it logs into the screens' log.
class FakeMenuHost : public KTMenuHost {
  public:
    explicit FakeMenuHost(ScreenLog& log) : log_(log) {}
    bool isMainWindowKey() const override { return mainKey; }
    // Sets the flag as well as logging, so a command that asks again after this call finds the
    // main window key.
    void makeMainWindowKey() override {
        log_.push_back("host.makeKey");
        mainKey = true;
    }
    bool isDetailsWindowKey() const override { return detailsKey; }
    bool isDetailsWindowVisible() const override { return detailsVisible; }
    // Only logs: `detailsVisible` stays as the test set it, so a test that wants the panel open
    // says so itself.
    void showHideInfoPanel() override { log_.push_back("host.details"); }
    void detailsDeleteButtonPressed() override { log_.push_back("host.detailsDelete"); }
    void beep() override { log_.push_back("beep"); }

    bool mainKey = false;
    bool detailsKey = false;
    bool detailsVisible = false;

  private:
    // The log belongs to the fixture's screens, which outlive this host.
    ScreenLog& log_;
};

class KTMenuCommandsTest : public NavigationFixture {
  protected:
    // The menu takes the navigation by reference, so the navigation has to be made first.
    KTMenuCommandsTest() {
        makeNavigation();
        menu = std::make_unique<KTMenuCommands>(*navigation, host);
    }
    // The base class owns the navigation and is destroyed after this body, so the menu that refers
    // to it goes first.
    ~KTMenuCommandsTest() override { menu.reset(); }

    // Expects the stack to stand at "filter,tasks", which is why "tasks" needs no step of its own.
    // The check at the end catches a caller that starts from elsewhere.
    void showScreen(const std::string& screen) {
        if (screen == "timer") navigation->pushTimerViewControllerAnimated(false);
        if (screen == "filter") navigation->popToRootViewController();
        ASSERT_EQ(stack(), screen == "timer"   ? "filter,tasks,timer"
                           : screen == "tasks" ? "filter,tasks"
                                               : "filter");
    }
    // What the command did: the log without the screens' refreshes, "timer.pressed" when it
    // changed the timer's state.
    std::string run(void (KTMenuCommands::*command)()) {
        // The log is cleared before the command and left alone afterwards, so a test can go on
        // reading in it what the command does later.
        screens.log.clear();
        const auto before = timer().completionState();
        (menu.get()->*command)();
        std::string done;
        for (const auto& entry : screens.log) {
            // Refreshes and the hiding of the details window come along with moves between screens
            // and would blur the result. For example "tasks.update", "host.makeKey",
            // "tasks.search" becomes "host.makeKey,tasks.search".
            if (entry.ends_with(".update") || entry == "host.hideDetails") continue;
            done += (done.empty() ? "" : ",") + entry;
        }
        // This part is read from the timer and not from the log, so it stands last whatever the
        // real order was.
        if (timer().completionState() != before)
            done += (done.empty() ? "" : ",") + std::string("timer.pressed");
        return done;
    }

    FakeMenuHost host{screens.log};
    std::unique_ptr<KTMenuCommands> menu;
};

TEST_F(KTMenuCommandsTest, EachCommandReachesTheCurrentScreenOrBeeps) {
    using M = KTMenuCommands;
    struct Case {
        const char* screen;
        bool mainKey;
        void (KTMenuCommands::*command)();
        const char* expected;
    };
    // The main window has to be key for Space, new task and mark completed on the timer screen,
    // while the task list takes Space and new task without it. A command with no meaning on a
    // screen either beeps or, like delete and paste on the timer screen, does nothing. Sync
    // reaches the task list even under the timer screen, and reports and preferences reach the
    // timer screen from the screens below it.
    const Case cases[] = {
        {"tasks", false, &M::startPauseKeyPressed, "tasks.check"},
        {"timer", true, &M::startPauseKeyPressed, "timer.pressed"},
        {"timer", false, &M::startPauseKeyPressed, "beep"},
        {"filter", true, &M::startPauseKeyPressed, "beep"},
        {"tasks", false, &M::newTaskShortcut, "tasks.add"},
        {"timer", true, &M::newTaskShortcut, "timer.newTask"},
        {"timer", false, &M::newTaskShortcut, "beep"},
        {"filter", true, &M::newTaskShortcut, "beep"},
        {"timer", true, &M::markCompletedShortcut, "timer.done"},
        {"timer", false, &M::markCompletedShortcut, "beep"},
        {"tasks", true, &M::markCompletedShortcut, "beep"},
        {"tasks", true, &M::deleteButtonPressed, "tasks.delete"},
        {"timer", true, &M::deleteButtonPressed, ""},
        {"tasks", true, &M::paste, "tasks.paste"},
        {"timer", true, &M::paste, ""},
        {"timer", false, &M::syncShortcut, "tasks.sync"},
        {"tasks", false, &M::showReportsShortcut, "timer.reports"},
        {"filter", false, &M::showPreferencesShortcut, "timer.settings"},
        {"tasks", false, &M::findShortcut, "host.makeKey,tasks.search"},
        {"tasks", false, &M::taskDetailsShortcut, "host.makeKey,host.details"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << (c.mainKey ? " key " : " ") << c.expected);
        showScreen(c.screen);
        host.mainKey = c.mainKey;
        EXPECT_EQ(run(c.command), c.expected);
        // Brings the stack back to "filter,tasks", where showScreen() expects the next row to
        // start.
        navigation->showTaskList();
    }
}

TEST_F(KTMenuCommandsTest, SpaceWithNothingSelectedInTheTaskListBeeps) {
    screens.tasks->hasSelection = false;
    // The list is asked first and the beep follows its refusal, so both entries appear in this
    // order.
    EXPECT_EQ(run(&KTMenuCommands::startPauseKeyPressed), "tasks.check,beep");
}

TEST_F(KTMenuCommandsTest, DeleteGoesToTheDetailsWindowWhileItIsKey) {
    // The task list is on top here, and still gets no "tasks.delete": the details window comes
    // first.
    host.detailsKey = true;
    EXPECT_EQ(run(&KTMenuCommands::deleteButtonPressed), "host.detailsDelete");
}

TEST_F(KTMenuCommandsTest, DetailsFromTheTimerScreenSelectTheTimersTaskAndOpenAfterTheSlideIfHidden) {
    list().selectedId = "t2";
    showScreen("timer");
    // The command goes back to the list and selects t2 at once, but the panel has to wait for the
    // slide. It is missing after 0.29 s and there at 0.3 s.
    EXPECT_EQ(run(&KTMenuCommands::taskDetailsShortcut), "host.makeKey,tasks.select:t2");
    EXPECT_EQ(stack(), "filter,tasks");
    list().selectedId = "t3"; // a change during the slide does not change what opens
    scheduler.advance(0.29);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "host.details"), 0);
    scheduler.advance(0.01);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "host.details"), 1);

    showScreen("timer");
    // run() has cleared the log, so the count of 0 covers only this second command, even a full
    // second later.
    host.detailsVisible = true;
    run(&KTMenuCommands::taskDetailsShortcut);
    scheduler.advance(1);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "host.details"), 0) << "already open";
}

TEST_F(KTMenuCommandsTest, FindFromTheTimerScreenFocusesTheSearchAfterTheSlide) {
    showScreen("timer");
    EXPECT_EQ(run(&KTMenuCommands::findShortcut), "host.makeKey");
    scheduler.advance(0.3);
    // run() hides refreshes from its result but leaves them in the log, so only the last entry is
    // compared.
    EXPECT_EQ(screens.log.back(), "tasks.search");
}

// Ctrl+Q, shown beside the options menu's Quit, worked only while that menu was open.
TEST_F(KTMenuCommandsTest, CtrlQAsksToQuitFromAnyOfOurWindows) {
    int quits = 0;
    navigation->setQuitRequest([&quits] { ++quits; });
    QWidget window;
    window.show();
    window.activateWindow();
    // Qt matches shortcuts against the active window, so the key must not be sent before the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    // The request holds a reference to the local `quits`, so it is taken back before that variable
    // goes.
    navigation->setQuitRequest(nullptr);
}

// Keys typed into real windows of the offscreen platform.
TEST_F(KTMenuCommandsTest, KeysReachTheCommandsInAnyWindowButSpaceOnlyInTheMainWindowAndNotInControls) {
    // This window stands for one that is not the main window: `host.mainKey` is still false.
    QWidget other;
    QLineEdit otherField(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherField.setFocus();

    screens.log.clear();
    // The focus is in a text field, and the task list is the current screen, so the shortcut has
    // to win over the field and end as "tasks.add".
    QTest::keyClick(&otherField, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "tasks.add"), 1) << "Ctrl+N in any window";
    QTest::keyClick(&otherField, Qt::Key_Space);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "tasks.check"), 0);
    EXPECT_EQ(otherField.text(), " ");

    QWidget main;
    QLineEdit field(&main);
    main.show();
    main.activateWindow();
    // The fake host does not follow Qt's active window, so the flag is set by hand to make this
    // one the main window.
    host.mainKey = true;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Space);
    EXPECT_EQ(field.text(), " ") << "the field keeps its Space";
    QCheckBox box(&main);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_TRUE(box.isChecked()) << "a focused check box keeps its Space";
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "tasks.check"), 0);
    // With the focus on the window itself no control claims Space, so the command runs. The log
    // has not been cleared since the first key, so a count of 1 also shows that no earlier Space
    // got through.
    main.setFocus();
    QTest::keyClick(&main, Qt::Key_Space);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "tasks.check"), 1);
}

} // namespace
