#include "controls/CalendarDateEdit.h"
#include "controls/Tetherpane.h"
#include "screens/KTEditePomodorosCount.h"
#include "screens/KTPomodorosView.h"
#include "screens/KTTaskCell.h"
#include "tests/controls/x11/XServer.h"
#include "tests/screens/TaskListScreenFixture.h"
#include "timer/KTPomodorosContainer.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <utility>

// A write into a frame that has returned shows only with this check on (the drag question below).
extern "C" const char* __asan_default_options() {
    return "detect_stack_use_after_return=1";
}

namespace {

// Real input through the X server, one xdotool run per step.
void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

QStringList moveTo(QPoint global) {
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

// A drag as a hand makes it: press at `from`, move to `to` in 4-pixel steps (one jump starts no
// drag), release. Steps run from the event loop, also inside the drag's own loop, and each move
// waits until Qt has seen the pointer there.
class Drag : public QObject {
  public:
    Drag(QPoint from, QPoint to) {
        steps_.push_back({moveTo(from), from});
        steps_.push_back({{QStringLiteral("mousedown"), QStringLiteral("1")}, std::nullopt});
        const QPoint delta = to - from;
        const int count = std::max(4, std::max(std::abs(delta.x()), std::abs(delta.y())) / 4);
        for (int step = 1; step <= count; ++step) {
            const QPoint at = from + delta * step / count;
            steps_.push_back({moveTo(at), at});
        }
        steps_.push_back({{QStringLiteral("mouseup"), QStringLiteral("1")}, std::nullopt});
        qApp->installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, [this] { next(); });
        timer_.start(5);
    }
    ~Drag() override { qApp->removeEventFilter(this); }
    bool done() const { return steps_.empty() && !waitingFor_; }
    bool dragEntered() const { return dragEntered_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            seen_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
            dragEntered_ = true;
            // While dragging, Qt tells of the pointer through the drag's own events.
            seen_ = widget->mapToGlobal(static_cast<QDragMoveEvent*>(event)->position().toPoint());
        }
        return false;
    }

  private:
    struct Step {
        QStringList arguments;
        std::optional<QPoint> waitFor;
    };
    void next() {
        if (waitingFor_ && seen_ != *waitingFor_) return;
        waitingFor_.reset();
        if (steps_.empty()) return timer_.stop();
        const Step step = steps_.front();
        steps_.erase(steps_.begin());
        QProcess::execute(QStringLiteral("xdotool"), step.arguments);
        waitingFor_ = step.waitFor;
    }

    std::vector<Step> steps_;
    std::optional<QPoint> waitingFor_;
    QPoint seen_;
    bool dragEntered_ = false;
    QTimer timer_;
};

void click(QPoint global, int button = 1, bool control = false) {
    QStringList gesture = moveTo(global);
    if (control) gesture << QStringLiteral("keydown") << QStringLiteral("ctrl");
    gesture << QStringLiteral("click") << QString::number(button);
    if (control) gesture << QStringLiteral("keyup") << QStringLiteral("ctrl");
    xdotool(gesture);
}

class TaskListX11Test : public ::testing::Test, public TaskListScreenFixture {
  protected:
    void SetUp() override {
        if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
        screen->setGeometry(100, 100, 320, 480);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // Runs the drag to its end, the drop included.
    bool dragged(QPoint from, QPoint to) {
        Drag drag(from, to);
        return QTest::qWaitFor([&] { return drag.done() && !table().isDragging(); }, 10000) &&
               drag.dragEntered();
    }
    void TearDown() override {
        if (QMenu* menu = screen->contextMenu()) menu->close();
    }

    KTTasksTableView& table() { return *screen->tableView(); }
    QRect rowRect(int row) { return table().visualRect(table().model()->index(row, 0)); }
    QPoint global(QPoint inViewport) { return table().viewport()->mapToGlobal(inViewport); }
    // The menu once it shows; nullptr when none came.
    QMenu* openMenuOn(int row, int button, bool control) {
        click(global(rowRect(row).center()), button, control);
        const bool shown =
            QTest::qWaitFor([&] { return screen->contextMenu() && screen->contextMenu()->isVisible(); });
        return shown ? screen->contextMenu() : nullptr;
    }
    // The enabled state of each titled item of the menu, as "title:1" or "title:0".
    static std::string items(QMenu* menu) {
        std::string shown;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                shown += (shown.empty() ? "" : ",") + action->text().toStdString() + ":" +
                         (action->isEnabled() ? "1" : "0");
        return shown;
    }
};

TEST_F(TaskListX11Test, DraggingTheThirdTaskAboveTheFirstPutsItFirst) {
    addTask("A");
    addTask("B");
    addTask("C");
    screen->update();
    ASSERT_EQ(shownTitles(), "A,B,C");
    ASSERT_TRUE(dragged(global(rowRect(2).center()), global(rowRect(0).topLeft() + QPoint(60, 3))));
    EXPECT_EQ(shownTitles(), "C,A,B");
}

TEST_F(TaskListX11Test, ADragBelowAShownOtherChangesNothing) {
    showOther();
    addTask("A");
    addTask("B");
    screen->update();
    ASSERT_EQ(shownTitles(), "A,B,Other");
    ASSERT_TRUE(dragged(global(rowRect(0).center()), global(rowRect(2).bottomLeft() + QPoint(60, 20))));
    EXPECT_EQ(shownTitles(), "A,B,Other");
}

TEST_F(TaskListX11Test, MenuOnOtherDisablesDoneAndDeleteByRightClickAndControlClick) {
    showOther();
    addTask("A");
    screen->update();
    const int otherRow = rowOf("Other");
    for (const bool control : {false, true}) {
        SCOPED_TRACE(control ? "Control+click" : "right click");
        QMenu* menu = openMenuOn(otherRow, control ? 1 : 3, control);
        ASSERT_NE(menu, nullptr);
        const std::string shown = items(menu);
        EXPECT_EQ(shown.rfind("Start:1,Done:0,Paste:1,Delete:0,", 0), 0u) << shown;
        menu->close();
    }
}

TEST_F(TaskListX11Test, DeleteFromTheMenuConfirmedRemovesThatTask) {
    addTask("A");
    addTask("B");
    addTask("C");
    screen->update();
    QMenu* menu = openMenuOn(rowOf("B"), 3, false);
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Delete")) remove = action;
    ASSERT_NE(remove, nullptr);
    click(menu->mapToGlobal(menu->actionGeometry(remove).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.pendingCount() == 1; }));
    // A task arrives above while the question is open: the one the user pointed at still goes.
    list->tasksContainer()->addChild(ZKTreeItem::create<KTTask>(), 0);
    alerts.answer(0);
    EXPECT_EQ(rowOf("B"), -1);
    EXPECT_NE(rowOf("A"), -1);
    EXPECT_NE(rowOf("C"), -1);
}

TEST_F(TaskListX11Test, ThePopoverClosesOnAnOutsideClickAndCollapsesTheRow) {
    addTask("A");
    addTask("B");
    screen->setCountPopoverContentFactory(
        KTEditePomodorosCount::factory([this](const std::string& id) { return list->taskByID(id); }));
    screen->update();
    click(global(rowRect(1).center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->logic().expandedRow() == std::optional<std::size_t>(1); }));
    click(global(KTTaskCell().countRect(rowRect(0)).center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->countPopover() && screen->countPopover()->isVisible(); }));
    click(screen->mapToGlobal(QPoint(160, 460)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->countPopover() == nullptr; }));
    EXPECT_FALSE(screen->logic().expandedRow().has_value());
}

// A click just above the count, quickly after the click that opened its popover, left the popover
// open: Qt made it the second half of a double click, and the popover heard only presses.
TEST_F(TaskListX11Test, AQuickClickJustAboveTheCountClosesItsPopover) {
    addTask("A");
    int opened = 0;
    const KTCountPopoverContentFactory content =
        KTEditePomodorosCount::factory([this](const std::string& id) { return list->taskByID(id); });
    screen->setCountPopoverContentFactory([&opened, content](const std::string& id) {
        ++opened;
        return content(id);
    });
    screen->update();
    const QPoint count = global(KTTaskCell().countRect(rowRect(0)).center());
    const QPoint above = count - QPoint(0, QGuiApplication::styleHints()->mouseDoubleClickDistance());
    // One run, so that the X server's clock, by which Qt pairs clicks, puts them well inside the
    // double-click interval however slowly this process takes them in.
    xdotool(moveTo(count) << QStringLiteral("click") << QStringLiteral("1") << moveTo(above)
                          << QStringLiteral("click") << QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->countPopover() == nullptr; }));
}

// Answering "Disable Filters" after a drag that waited for it wrote into the stack frame of the
// drag's start, long gone by then (SIGSEGV or abort in half the runs). The late answer starts no
// drag and moves nothing.
TEST_F(TaskListX11Test, AReorderAnswerThatComesAfterTheDragStartedMovesNothing) {
    addTask("A");
    addTask("B");
    addTask("C");
    screen->update();
    delegate.holdReorderAnswer = true;
    EXPECT_FALSE(dragged(global(rowRect(2).center()), global(rowRect(0).topLeft() + QPoint(60, 3))));
    ASSERT_TRUE(delegate.heldReorderAnswer);
    std::exchange(delegate.heldReorderAnswer, nullptr)(true);
    QTest::qWait(50);
    EXPECT_EQ(shownTitles(), "A,B,C");
    EXPECT_FALSE(table().isDragging());
}

// The selected row's play button opened the interval-count popover: the click was tested against the
// row as drawn unselected (Qt sets no selected state for delegate events), where the count lies.
TEST_F(TaskListX11Test, TheSelectedRowsPlayButtonStartsWorkForItsTask) {
    addTask("A");
    auto b = addTask("B");
    screen->update();
    click(global(rowRect(1).center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->logic().expandedRow() == std::optional<std::size_t>(1); }));
    click(global(KTTaskCell().playButtonRect(rowRect(1)).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"start " + b->ID()});
    EXPECT_EQ(screen->countPopover(), nullptr);
}

// A click on a check box below a tall expanded row selected the row but did not mark it done: the
// press collapsed the expanded row, the list moved 90 points up, and the release fell elsewhere.
TEST_F(TaskListX11Test, ACheckBoxBelowATallExpandedRowMarksItsOwnTaskDone) {
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "words ";
    auto tall = addTask(words);
    auto below = addTask("Below");
    addTask("Last");
    screen->update();
    const int shortHeight = rowRect(0).height();
    click(global(rowRect(0).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowRect(0).height() > shortHeight + 60; }));
    const QPoint box = global(KTTaskCell().checkBoxRect(rowRect(rowOf("Below"))).center());
    click(box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return below->completionState() == 3; }));
    EXPECT_EQ(tall->completionState(), 0);
    EXPECT_EQ(rowOf("Below"), -1) << "done tasks leave To Do";
}

// Escape left the start-time editor of the popover's interval list open; it closes the editor,
// keeps the popover and stores nothing.
TEST_F(TaskListX11Test, EscapeClosesAnIntervalStartEditorInThePopoverStoringNothing) {
    auto task = addTask("A");
    const double start = scheduler.now() - 3 * 3600;
    auto recorded = KTPomodorosContainer::pomodoroWith(1500, task->ID(), start);
    list->pomodorosContainer()->addPomodoro(recorded);
    KTEditePomodorosCount* editor = nullptr;
    const KTCountPopoverContentFactory content =
        KTEditePomodorosCount::factory([this](const std::string& id) { return list->taskByID(id); });
    screen->setCountPopoverContentFactory([&editor, content](const std::string& id) {
        auto made = content(id);
        editor = static_cast<KTEditePomodorosCount*>(made.get());
        return made;
    });
    screen->update();
    click(global(KTTaskCell().countRect(rowRect(0)).center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->countPopover() && screen->countPopover()->isVisible(); }));
    ASSERT_NE(editor, nullptr);
    click(editor->datailButton()->mapToGlobal(editor->datailButton()->rect().center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor->isDatailShown() && editor->datailView()->isVisible(); }));

    KTPomodorosView& table = *editor->datailView();
    ASSERT_EQ(table.rowCount(), 1);
    const QPoint cell = table.viewport()->mapToGlobal(
        table.visualRect(table.model()->index(0, KTPomodorosView::StartColumn)).center());
    // The popover's window takes its new height on the X server a moment after Qt has it: point at
    // the cell until the pointer is there.
    ASSERT_TRUE(QTest::qWaitFor([&, step = 0]() mutable {
        xdotool(moveTo(cell + QPoint(step++ % 2, 0)));
        return table.viewport()->underMouse();
    }));
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.editor() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.editor()->hasFocus(); }));
    auto* picker = static_cast<CalendarDateEdit*>(table.editor());
    xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->dateValue() != start; }))
        << "the key reached the editor";
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return table.editor() == nullptr; }));
    EXPECT_EQ(recorded->startTimeStamp(), start);
    EXPECT_TRUE(screen->countPopover() && screen->countPopover()->isVisible()) << "the popover stays";
}

} // namespace
