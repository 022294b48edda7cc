#include "controls/FocusedControlKeys.h"
#include "controls/HVTextField.h"
#include "controls/HelpPopover.h"
#include "controls/Tetherpane.h"
#include "controls/ZKCDatePicker.h"
#include "controls/ZKCWindow.h"
#include "platform/desktop/QtAlertPort.h"
#include "screens/CommentsViewController.h"
#include "screens/HVCustomCell.h"
#include "screens/HVDatailCells.h"
#include "screens/HVDatailTextView.h"
#include "screens/HVTagsControl.h"
#include "screens/KTTaskSettingsViewController.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "tests/screens/logic/details/DetailsFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The details window beside a main window on a real X server with a window manager (openbox,
// started by the test's script), driven by xdotool as a hand would.
class DetailsX11Test : public DetailsFixture {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X11";
        parent.setWindowTitle(QStringLiteral("Main"));
        parent.setGeometry(600, 150, 320, 480);
        parent.show();
        parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
        details.setParentWindow(&parent);
        details.setSettingsSource([this] { return settings.get(); });
        details.show();
        details.finishSlide();
        details.setTask(task);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(details.window()));
    }
    void TearDown() override { details.hide(); }

    template <class Cell> Cell& cell(const char* key) {
        auto* found = dynamic_cast<Cell*>(details.taskSettingsViewController()->cell(key));
        EXPECT_NE(found, nullptr) << key;
        return *found;
    }
    HVDatailTextView& text(const char* key) { return *cell<HVTextCellView>(key).textView(); }
    HVTextField& tagField() { return *cell<HVTagsCellView>(kTagsControll).tagsView()->textField(); }

    // xdotool runs beside the event loop, so timers and X events go on while it types.
    static bool xdotool(const QStringList& arguments) {
        QProcess run;
        run.start(QStringLiteral("xdotool"), arguments);
        return QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 20000) &&
               run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    }
    // Where the X server has the window, as "x,y" (the window manager may place it late).
    static QString placed(QWidget& window) {
        QProcess run;
        run.start(QStringLiteral("xdotool"),
                  {"getwindowgeometry", "--shell", QString::number(window.winId())});
        if (!run.waitForFinished(5000)) return {};
        QString x, y;
        for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("X="))) x = line.mid(2);
            if (line.startsWith(QStringLiteral("Y="))) y = line.mid(2);
        }
        return x + u',' + y;
    }
    // The point of the widget on the screen as the X server has its window: a loaded window manager
    // may place it away from where Qt asked, and tell Qt late.
    static std::optional<QPoint> onScreen(QWidget& widget, QPoint point) {
        QWidget& window = *widget.window();
        QString where;
        if (!QTest::qWaitFor([&] {
                const QString now = placed(window);
                const bool settled = !now.isEmpty() && now == where;
                where = now;
                return settled;
            })) {
            ADD_FAILURE() << "the window never settled; last at " << where.toStdString();
            return std::nullopt;
        }
        const QStringList xy = where.split(u',');
        return QPoint(xy[0].toInt(), xy[1].toInt()) + widget.mapTo(&window, point);
    }
    static QStringList clickAt(QPoint at) {
        return {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"};
    }
    static bool clickInto(QWidget& widget) {
        const auto at = onScreen(widget, QPoint(10, widget.height() / 2));
        return at && xdotool(clickAt(*at)) && QTest::qWaitFor([&] { return widget.hasFocus(); });
    }
    static bool type(const QString& keys) { return xdotool({"type", "--delay", "25", keys}); }
    static bool key(const QString& name) { return xdotool({"key", name}); }
    // Runs the xdotool runs in turn (a run's typing takes the rest of it), then waits until this
    // process has taken in all they sent: the last key, Ctrl+F12, runs a command of the window.
    bool thenWaitForAll(const std::vector<QStringList>& runs) {
        QAction marker;
        marker.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
        bool reached = false;
        QObject::connect(&marker, &QAction::triggered, [&reached] { reached = true; });
        details.window()->addAction(&marker);
        bool ran = std::all_of(runs.begin(), runs.end(), [](const QStringList& run) { return xdotool(run); });
        ran = ran && xdotool({"sleep", "0.2", "key", "ctrl+F12"}) && QTest::qWaitFor([&] { return reached; });
        details.window()->removeAction(&marker);
        return ran;
    }
    // Typed at a human pace.
    static QStringList typing(const QString& text) { return {"type", "--delay", "100", text}; }

    QWidget parent;
    CommentsViewController details;
};

TEST_F(DetailsX11Test, ShowingLeavesTheFocusInTheMainWindowAndTabVisitsEveryRow) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &parent; }));
    EXPECT_FALSE(details.window()->isActiveWindow());

    HVDatailTextView& title = text(kTitleRowKey);
    ASSERT_TRUE(clickInto(title));
    title.moveCursor(QTextCursor::End);
    ASSERT_TRUE(type(QStringLiteral(" report")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title.toPlainText() == QStringLiteral("A report"); }));

    std::vector<std::string> visited;
    for (int press = 0; press < 12; ++press) {
        QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(key(QStringLiteral("Tab")));
        // The tags pass Tab on through the main queue, here the fixture's virtual time.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            scheduler.runPending();
            return QApplication::focusWidget() != before;
        })) << "stuck after "
            << (visited.empty() ? std::string("the title") : visited.back()) << " in "
            << (before ? before->metaObject()->className() : "nothing");
        if (title.hasFocus()) break;
        for (QWidget* at = QApplication::focusWidget(); at; at = at->parentWidget())
            if (auto* row = dynamic_cast<HVCustomCell*>(at)) {
                visited.push_back(row->cellKey());
                break;
            }
    }
    EXPECT_TRUE(title.hasFocus()) << "Tab comes back round to the title";
    EXPECT_EQ(task->title(), "A report") << "leaving the title stored it";
    std::vector<std::string> rows;
    for (const auto& row : details.taskSettingsViewController()->configurator().rowsOrderArray())
        if (row.key != kTitleRowKey) rows.push_back(row.key);
    visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
    EXPECT_EQ(visited, rows);

    HVDatailTextView& notes = text(kNoteRowKey);
    ASSERT_TRUE(clickInto(notes));
    ASSERT_TRUE(type(QStringLiteral("milk")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.hasFocus(); }));
    EXPECT_EQ(task->note(), std::optional<std::string>("milk"));
}

TEST_F(DetailsX11Test, TypingWhileTheSameTaskIsSentAgainEvery100MsLosesNoKey) {
    HVDatailTextView& title = text(kTitleRowKey);
    ASSERT_TRUE(clickInto(title));
    ASSERT_TRUE(key(QStringLiteral("ctrl+a")));
    QTimer resend;
    QObject::connect(&resend, &QTimer::timeout, &parent, [this] { details.setTask(task); });
    resend.start(100);
    const QString typed = QStringLiteral("Write the quarterly report");
    ASSERT_TRUE(type(typed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title.toPlainText() == typed; }, 5000))
        << title.toPlainText().toStdString();
    resend.stop();
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return task->title() == typed.toStdString(); }));
}

TEST_F(DetailsX11Test, ATitleAndATagTypedAreStoredWhenTheWindowHidesOrTheAppQuits) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "hide");
        details.show();
        details.finishSlide();
        details.setTask(task);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(details.window()));
        HVDatailTextView& title = text(kTitleRowKey);
        ASSERT_TRUE(clickInto(title));
        title.moveCursor(QTextCursor::End);
        ASSERT_TRUE(type(QStringLiteral("b")));
        ASSERT_TRUE(clickInto(tagField()));
        const QString tag = quit ? QStringLiteral("office") : QStringLiteral("home");
        ASSERT_TRUE(type(tag));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tagField().text() == tag; }));
        if (quit)
            details.endEditing();
        else
            details.hide();
        EXPECT_EQ(task->title(), quit ? "Abb" : "Ab");
        const auto tags = task->cachedVisibleTagsArray();
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag.toStdString()), tags.end());
        details.hide();
        details.finishSlide();
    }
}

TEST_F(DetailsX11Test, AnOfferedTagIsChosenWithDownAndReturn) {
    auto other = ZKTreeItem::create<KTTask>();
    list->tasksContainer()->addChild(other, 0);
    other->addTag("work");
    details.setTask(task);
    HVTagsControl& tags = *cell<HVTagsCellView>(kTagsControll).tagsView();
    ASSERT_TRUE(clickInto(tagField()));
    ASSERT_TRUE(type(QStringLiteral("wo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tagField().text() == QStringLiteral("wo"); }));
    scheduler.advance(0.4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags.tagsList() && tags.tagsList()->isVisible(); }));
    ASSERT_TRUE(key(QStringLiteral("Down")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags.logic().selectedRow() == std::optional<std::size_t>(0); }));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return task->cachedVisibleTagsArray() == std::vector<std::string>{"work"}; }));
}

// A click just beside the tag field, quickly after the click that opened its list, left the list
// open: Qt made it the second half of a double click, and the list heard only presses.
TEST_F(DetailsX11Test, AQuickClickJustBesideTheTagFieldClosesItsList) {
    HVDatailTextView& title = text(kTitleRowKey);
    // The window holds the keyboard, so the field takes the focus with the press itself.
    ASSERT_TRUE(clickInto(title));
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const auto field = onScreen(tagField(), QPoint(1, tagField().height() / 2));
    ASSERT_TRUE(field);
    const QPoint beside = *field - QPoint(distance, 0);
    // One run, so that the X server's clock, by which Qt pairs clicks, puts them well inside the
    // double-click interval however slowly this process takes them in.
    ASSERT_TRUE(xdotool(clickAt(*field) << clickAt(beside)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !title.hasFocus(); })) << "the first click missed the field";
    HVTagsControl& tags = *cell<HVTagsCellView>(kTagsControll).tagsView();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tags.logic().isListShown(); }));
    EXPECT_FALSE(tagField().hasFocus());
}

// Return or Escape in a field took the keys from it and gave them to no widget, so the window's
// commands took the next ones: typing on, each Space marked a task of the list done.
TEST_F(DetailsX11Test, ReturnAndEscapeGiveTheKeysToTheRowAndTypingOnRunsNoCommand) {
    // The window's Space command, as the application gives it to every window it activates.
    QAction space;
    space.setShortcut(QKeySequence(Qt::Key_Space));
    int commands = 0;
    QObject::connect(&space, &QAction::triggered, [&commands] { ++commands; });
    details.window()->addAction(&space);
    struct Case {
        const char* row;
        const char* endKey;
        QString typed;
    };
    for (const Case& c : {Case{kNoteRowKey, "Return", QStringLiteral("Call Bob")},
                          Case{kTitleRowKey, "Escape", QStringLiteral("Call Ann")},
                          Case{kExpectedIntervals, "Return", QStringLiteral("12")}}) {
        SCOPED_TRACE(std::string(c.row) + " " + c.endKey);
        HVCustomCell& row = *details.taskSettingsViewController()->cell(c.row);
        HVDatailTextView& field = *row.findChild<HVDatailTextView*>();
        ASSERT_TRUE(clickInto(field));
        ASSERT_TRUE(thenWaitForAll({{"key", "ctrl+a", "sleep", "0.3"},
                                    typing(c.typed),
                                    {"sleep", "0.5", "key", c.endKey, "sleep", "0.5"},
                                    typing(QStringLiteral(" ask about the invoice")),
                                    {"key", "Return", "sleep", "0.3", "key", "space"}}));
        EXPECT_TRUE(row.hasFocus());
        EXPECT_EQ(field.toPlainText(), c.typed);
        EXPECT_EQ(commands, 0);
    }
    EXPECT_EQ(task->note(), std::optional<std::string>("Call Bob"));
    EXPECT_EQ(task->title(), "Call Ann");
    details.window()->removeAction(&space);
}

// A field entered with Tab showed the caret at its start and nothing selected, so typing went in
// front of the old text: a completed count of 3 became 53 and made 50 intervals, and "Call Bob"
// went in front of the old note. A click still places the caret.
TEST_F(DetailsX11Test, AFieldEnteredWithTabOrShiftTabIsReplacedByWhatIsTyped) {
    for (const char* start : {"08:00:00", "09:00:00", "10:00:00"})
        record(std::string("2024-05-06 ") + start);
    const auto note = [this] { return task->note().value_or(""); };
    const auto completed = [this] { return std::to_string(task->pomodoroesCount()); };
    struct Case {
        const char* clicked;
        const char* keys; // after the click
        const char* entered;
        const char* typed;
        std::function<std::string()> stored;
    };
    for (const Case& c : {Case{kTitleRowKey, "Tab", kNoteRowKey, "Call Bob", note},
                          Case{kNoteRowKey, "Tab shift+Tab", kNoteRowKey, "Call Ann", note},
                          Case{kExpectedIntervals, "End Tab", kCompletedIntervals, "5", completed}}) {
        SCOPED_TRACE(std::string(c.entered) + " after " + c.keys);
        task->setNote(std::string("Old note"));
        details.setTask(nullptr);
        details.setTask(task);
        HVDatailTextView& clicked =
            *details.taskSettingsViewController()->cell(c.clicked)->findChild<HVDatailTextView*>();
        HVDatailTextView& entered =
            *details.taskSettingsViewController()->cell(c.entered)->findChild<HVDatailTextView*>();
        ASSERT_TRUE(clickInto(clicked));
        EXPECT_FALSE(clicked.textCursor().hasSelection()) << "a click selects nothing";
        ASSERT_TRUE(
            thenWaitForAll({QStringList{"key", "--delay", "300"} + QString::fromLatin1(c.keys).split(u' '),
                            typing(QString::fromUtf8(c.typed)),
                            {"sleep", "0.3", "key", "Return"}}));
        EXPECT_EQ(entered.toPlainText(), QString::fromUtf8(c.typed));
        EXPECT_EQ(c.stored(), c.typed);
    }
}

// Space on a focused check box or button ran the window's Space command, which in the application
// marks the selected task done: Tab three times from the notes reached Due date, and Space there
// completed the task.
TEST_F(DetailsX11Test, SpaceTogglesOrPressesTheFocusedCheckBoxOrButtonAndRunsNoCommand) {
    // The application's key routing and its Space command, as every window it activates has them.
    FocusedControlKeys controlKeys;
    qApp->installEventFilter(&controlKeys);
    QAction space;
    space.setShortcut(QKeySequence(Qt::Key_Space));
    int commands = 0;
    QObject::connect(&space, &QAction::triggered, [&commands] { ++commands; });
    details.window()->addAction(&space);
    HVTwoChecksCellView& checks = cell<HVTwoChecksCellView>(kCheckDueDateKey);
    HVTaskWorkTypeCellView& workType = cell<HVTaskWorkTypeCellView>(kWorkTypeKey);

    ASSERT_TRUE(clickInto(text(kNoteRowKey)));
    ASSERT_TRUE(thenWaitForAll({{"key", "--delay", "300", "Tab", "Tab", "Tab"}}));
    ASSERT_TRUE(checks.dueDateCheckBtn()->hasFocus());
    ASSERT_TRUE(thenWaitForAll({{"key", "space"}}));
    EXPECT_GT(task->dueDate(), 0);
    ASSERT_TRUE(thenWaitForAll({{"key", "--delay", "300", "Tab", "space"}}));
    EXPECT_TRUE(checks.allDayCheckBtn()->hasFocus());
    EXPECT_TRUE(task->allDayTask());
    // The date's calendar opens in a window of its own, which takes the keys.
    ASSERT_TRUE(thenWaitForAll({{"key", "Tab"}}));
    ZKCDatePicker& date = *cell<HVDateCellView>(kChangeDueDateKey).datePicker();
    ASSERT_TRUE(date.hasFocus());
    ASSERT_TRUE(key(QStringLiteral("space")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return date.pickerWindow()->isVisible(); }));
    date.closePickerWindow();

    ASSERT_TRUE(clickInto(text(kNoteRowKey)));
    ASSERT_TRUE(thenWaitForAll({{"key", "--delay", "300", "Tab", "Tab"}}));
    ASSERT_TRUE(workType.helpButton()->hasFocus());
    // The help opens as a pop-up, which takes the keys from the window.
    ASSERT_TRUE(key(QStringLiteral("space")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workType.help().popover() != nullptr; }));
    EXPECT_EQ(commands, 0);
    details.window()->removeAction(&space);
    qApp->removeEventFilter(&controlKeys);
}

// Answers each simple alert with a real Return once it is the active window, and counts them. The
// shared port while it lives.
class AnsweredAlerts : public QtAlertPort {
  public:
    AnsweredAlerts() : previous_(AlertPort::shared()) { AlertPort::setShared(this); }
    ~AnsweredAlerts() override { AlertPort::setShared(previous_); }

    void runModal(const Alert& alert) override {
        ++shown;
        QTimer answer;
        bool pressed = false;
        QObject::connect(&answer, &QTimer::timeout, [&pressed] {
            QWidget* box = QApplication::activeModalWidget();
            if (pressed || !box || !box->isActiveWindow()) return;
            pressed = true;
            QProcess::startDetached(QStringLiteral("xdotool"), {"sleep", "0.3", "key", "Return"});
        });
        answer.start(50);
        ++open;
        QtAlertPort::runModal(alert);
        --open;
    }
    int shown = 0;
    int open = 0;

  private:
    AlertPort* previous_;
};

// Return on a tag name of spaces showed its alert twice: the alert took the focus, which ended the
// field's editing, and that end found the name still typed and added it again.
TEST_F(DetailsX11Test, AnEmptyTagNameWithReturnShowsOneAlert) {
    AnsweredAlerts answered;
    HVTagsControl& tags = *cell<HVTagsCellView>(kTagsControll).tagsView();
    ASSERT_TRUE(clickInto(tagField()));
    ASSERT_TRUE(xdotool(typing(QStringLiteral("   "))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tagField().text() == QStringLiteral("   "); }));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    // The key press has been handled once its alert has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.shown > 0 && answered.open == 0; }, 20000));
    EXPECT_EQ(tags.logic().isListShown(), tagField().hasFocus()) << "a list open without the field's editing";
    EXPECT_EQ(tagField().text(), QString());
    // Back in the window, whatever the focus changes brought has happened.
    ASSERT_TRUE(clickInto(text(kTitleRowKey)));
    EXPECT_EQ(answered.shown, 1);
    EXPECT_TRUE(task->cachedVisibleTagsArray().empty());
}

// Shift, Ctrl and Alt with Return ended the editing as Return does: no key typed a line break.
TEST_F(DetailsX11Test, ReturnWithAModifierTypesALineBreakInTheNotes) {
    HVDatailTextView& notes = text(kNoteRowKey);
    ASSERT_TRUE(clickInto(notes));
    ASSERT_TRUE(thenWaitForAll({typing(QStringLiteral("milk")),
                                {"key", "shift+Return"},
                                typing(QStringLiteral("eggs")),
                                {"key", "ctrl+Return"},
                                typing(QStringLiteral("bread")),
                                {"key", "alt+Return"},
                                typing(QStringLiteral("tea")),
                                {"sleep", "0.3", "key", "Return"}}));
    EXPECT_FALSE(notes.hasFocus());
    EXPECT_EQ(task->note(), std::optional<std::string>("milk\neggs\nbread\ntea"));
}

// Once a field had been typed into, dragging across its text selected it.
TEST_F(DetailsX11Test, DraggingAcrossAFieldSelectsNoText) {
    HVDatailTextView& notes = text(kNoteRowKey);
    const auto drag = [&] {
        QTextCursor start(notes.document());
        QTextCursor end(notes.document());
        end.movePosition(QTextCursor::End);
        const auto from = onScreen(*notes.viewport(), notes.cursorRect(start).center() + QPoint(1, 0));
        const auto to = onScreen(*notes.viewport(), notes.cursorRect(end).center());
        return from && to &&
               thenWaitForAll(
                   {{"mousemove", QString::number(from->x()), QString::number(from->y()), "mousedown", "1",
                     "sleep", "0.3", "mousemove", QString::number((from->x() + to->x()) / 2),
                     QString::number(to->y()), "sleep", "0.2", "mousemove", QString::number(to->x()),
                     QString::number(to->y()), "sleep", "0.3", "mouseup", "1"}});
    };
    ASSERT_TRUE(clickInto(notes));
    ASSERT_TRUE(type(QStringLiteral("Call Bob about the invoice")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return notes.toPlainText() == QStringLiteral("Call Bob about the invoice"); }));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.hasFocus(); }));
    ASSERT_TRUE(drag());
    EXPECT_TRUE(notes.hasFocus());
    EXPECT_FALSE(notes.textCursor().hasSelection()) << "before typing";

    ASSERT_TRUE(type(QStringLiteral("!")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes.toPlainText().contains(u'!'); }));
    ASSERT_TRUE(drag());
    EXPECT_FALSE(notes.textCursor().hasSelection()) << "after typing";
}

// The title pasted through a way of its own: the cell was not its field's paste delegate.
TEST_F(DetailsX11Test, APasteWithTheKeysGoesThroughTheRowAndMarksTheAddressAtOnce) {
    HVTextCellView& row = cell<HVTextCellView>(kTitleRowKey);
    HVDatailTextView& title = *row.textView();
    EXPECT_EQ(title.copyPasteDelegate(), &row);
    QGuiApplication::clipboard()->setText(QStringLiteral(" see www.example.org"));
    ASSERT_TRUE(clickInto(title));
    ASSERT_TRUE(thenWaitForAll({{"key", "End", "sleep", "0.3", "key", "ctrl+v"}}));
    EXPECT_EQ(title.toPlainText(), QStringLiteral("A see www.example.org"));
    QTextCursor address(title.document());
    address.setPosition(10);
    EXPECT_EQ(title.anchorAt(title.cursorRect(address).center()), QStringLiteral("http://www.example.org"));
}

// Now and then the window came out at the top of the screen, under a panel: the window manager,
// framing the window as it showed, made Qt think it stood at the screen's top for a moment, and
// the slide moved it there.
TEST_F(DetailsX11Test, EachShowingPutsTheWindowsMiddle188PixelsAboveTheMainWindowsBottom) {
    const auto showAndCheck = [](CommentsViewController& shown, QWidget& main) {
        shown.show();
        Tetherpane& window = *shown.window();
        const int wanted = window.y();
        EXPECT_NEAR(wanted + window.height() / 2.0, main.frameGeometry().bottom() + 1 - 188, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.x() == main.frameGeometry().x() - window.width(); }));
        const auto at = onScreen(window, QPoint(0, 0));
        ASSERT_TRUE(at);
        EXPECT_EQ(at->y(), wanted);
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Shown again, and shown for the first time beside a main window that has just come up.
        details.hide();
        details.finishSlide();
        showAndCheck(details, parent);
        QWidget main(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        main.setGeometry(600, 150, 320, 480);
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        ASSERT_TRUE(onScreen(main, QPoint(0, 0)));
        CommentsViewController fresh;
        fresh.setParentWindow(&main);
        showAndCheck(fresh, main);
    }
}

} // namespace
