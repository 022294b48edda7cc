/*
 * Drives the details window and its parts with synthetic Qt key, mouse, drop and clipboard events,
 * then checks both what the widgets show and what the task stores. Window tests prepare the
 * fixture's task, call open() to show the window, end its slide and hand the task over, then reach
 * a row through cell() or field() and type into it after showAndFocus(). Time moves when a test
 * advances the scheduler, and questions wait until a test answers them. The link detector, the
 * text view and the tag chips are also tested outside the window. The look and the clipboard are
 * shared by the whole process, so tests set what they need and put the look back to light.
 */
#include "controls/CalendarDateEdit.h"
#include "controls/HelpPopover.h"
#include "controls/Tetherpane.h"
#include "platform/desktop/Appearance.h"
#include "controls/HVTextField.h"
#include "screens/CommentsViewController.h"
#include "screens/HVDatailCells.h"
#include "screens/HVDatailTextView.h"
#include "screens/HVLinkDetector.h"
#include "screens/HVTagsControl.h"
#include "screens/KTTabBar.h"
#include "screens/KTTaskIntervalsViewController.h"
#include "screens/KTPomodorosView.h"
#include "screens/KTTaskSettingsViewController.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "tests/controls/CutText.h"
#include "tests/controls/GoldenImage.h"
#include "tests/controls/PixelCount.h"
#include "tests/screens/logic/details/DetailsFixture.h"
#include "tests/support/FakeWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

namespace {

// The details window beside a plain main window, on the fixture's task list.
class DetailsWindowTest : public DetailsFixture {
  protected:
    // The parent starts 500 pixels from the left edge, which leaves the window room on its left
    // side; the first test relies on that side being taken.
    DetailsWindowTest() {
        parent.setGeometry(500, 200, 320, 480);
        parent.show();
        details.setParentWindow(&parent);
        // The lambda asks for the pointer at the time of the call, and the settings object itself
        // stays with the fixture.
        details.setSettingsSource([this] { return settings.get(); });
    }

    // The reference is taken anew at each call and needs the window to have its editor already.
    KTTaskSettingsViewController& editor() { return *details.taskSettingsViewController(); }
    template <class Cell>
    Cell& cell(const char* key) {
        // A row that is not there and a row of another cell type both come out as null, so the key
        // in the message tells which lookup went wrong. Rows depend on the task, so the task has
        // to be set before a row is asked for.
        auto* found = dynamic_cast<Cell*>(editor().cell(key));
        EXPECT_NE(found, nullptr) << key;
        return *found;
    }
    // The title and the notes are text cells; any other key is taken for an interval count row.
    // Other kinds of row have to be reached with cell() and their own type. The keys are compared
    // as strings, by content and not by address.
    HVDatailTextView& field(const char* key) {
        if (std::string(key) == kTitleRowKey || std::string(key) == kNoteRowKey)
            return *cell<HVTextCellView>(key).textView();
        return *cell<HVIntervalsCellView>(key).textView();
    }
    // Shows the window on the task and gives a field the keys, as a click into it would.
    void showAndFocus(QWidget& view) {
        // Qt gives the keyboard focus to a widget of the active window, so the window is made
        // active before the field asks for the focus. The reason is a mouse click because a field
        // may treat that differently from Tab.
        QApplication::setActiveWindow(view.window());
        view.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(view.hasFocus());
    }
    // The order matters: the slide has to be over before positions are measured, and the task
    // comes last because a window that has slid out has dropped the one it had. With the window
    // already visible, show() changes nothing and just the task is handed over again.
    void open() {
        details.show();
        details.finishSlide();
        details.setTask(task);
    }
    // Markup in the data shows as typed; the address is underlined as a link.
    void openOnAFullTask() {
        task->setTitle("Write the <i>quarterly</i> report");
        task->setNote(std::string("Figures from sales, see www.example.org"));
        task->addTag("work");
        record("2024-05-06 09:00:00");
        record("2024-05-06 10:00:00", 40);
        open();
    }
    // Joins the keys of the rows that have a cell, in the configured order and with single spaces,
    // so one string comparison checks both which rows are there and how they are ordered.
    std::string shownKeys() {
        std::string keys;
        // A row may be listed in the order and still have no cell; it is left out of the result.
        for (const auto& row : editor().configurator().rowsOrderArray())
            if (editor().cell(row.key)) keys += (keys.empty() ? "" : " ") + row.key;
        return keys;
    }

    // The cursor rectangle stands in the gap before the character at this position, and two pixels
    // to the right of it lies that character itself. In "see www" position 6 is therefore the
    // third "w". The point is in viewport coordinates.
    static QPoint pointOf(HVDatailTextView& view, int position) {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return view.cursorRect(cursor).center() + QPoint(2, 0);
    }
    // Gives the address of the link under that character, or an empty string where there is no
    // link.
    static QString linkAt(HVDatailTextView& view, int position) {
        return view.anchorAt(pointOf(view, position));
    }
    // The click goes to the viewport, not to the view, because pointOf() measures in the
    // viewport's coordinates and a text view receives its mouse events there.
    static void click(HVDatailTextView& view, int position) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(view, position));
    }

    // Members are destroyed in reverse order, so the details window goes first, while the parent
    // it points to still exists. Keep the two in this order.
    QWidget parent;
    CommentsViewController details;
};

TEST_F(DetailsWindowTest, ShowsBesideTheParentAndClearsTheTaskWhenItHasSlidBack) {
    details.show();
    ASSERT_TRUE(details.isVisible());
    // Takes the slide to its end at once; before that the window's place is not the final one.
    details.finishSlide();
    Tetherpane* window = details.window();
    // The window's right edge touches the parent's frame: with the frame at x 500 and a window 300
    // wide, x would be 200. The frame is used because it includes the window decoration.
    EXPECT_EQ(window->x(), parent.frameGeometry().x() - window->width());
    EXPECT_FALSE(details.tabBar()->enable()) << "no task yet";
    details.setTask(task);
    EXPECT_TRUE(details.tabBar()->enable());

    // A fresh showing goes back to tab 0, as the end of this test checks, so a tab that is still 1
    // proves that the second show() started nothing.
    details.selectTab(1);
    details.show();
    EXPECT_EQ(details.selectedTab(), 1) << "showing while visible does nothing";

    // The task has to outlast the slide, since the window can still be seen; it is dropped from
    // the window and from its editor when the slide ends.
    details.hide();
    EXPECT_TRUE(details.isVisible()) << "visible while sliding out";
    details.show();
    EXPECT_EQ(details.task(), task) << "showing while sliding out does nothing";
    details.finishSlide();
    EXPECT_FALSE(details.isVisible());
    EXPECT_EQ(details.task(), nullptr);
    EXPECT_EQ(editor().task(), nullptr);

    details.show();
    details.finishSlide();
    EXPECT_EQ(details.selectedTab(), 0) << "each showing starts on the editor";
}

// On the offscreen platform's one screen: the side with room, wholly inside the screen's free area,
// sliding out from behind the parent toward that side.
TEST_F(DetailsWindowTest, SlidesOutOnTheSideWithRoomAndStaysOnTheScreen) {
    // The places below are worked out from the free area, so they fit whatever size the screen
    // has.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect parent;
        bool left;
    };
    // On a free area 800 wide starting at 0, right() is 799, so the first parent begins at 469 and
    // has that much room on its left. The third has 150 on its left, too little, and 330 on its
    // right. The low parent reaches past the bottom and the last one lies mostly above the top, so
    // there the window cannot simply take the parent's height on the screen.
    const Case cases[] = {
        {"room on the left", QRect(area.right() - 330, area.top() + 20, 320, 480), true},
        {"at the left edge", QRect(area.left(), area.top() + 20, 320, 480), false},
        {"just short of room on the left", QRect(area.left() + 150, area.top() + 20, 320, 480), false},
        {"low on the screen", QRect(area.right() - 330, area.bottom() - 100, 320, 480), true},
        {"above the screen", QRect(area.left(), area.top() - 400, 320, 480), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.setGeometry(c.parent);
        // A shown window learns its new place from the platform's queued answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return parent.geometry() == c.parent; }));
        // Read after the wait, so the frame belongs to the new place and not to that of the
        // previous case.
        const QRect frame = parent.frameGeometry();
        details.show();
        Tetherpane* window = details.window();
        // Behind the parent at first: only the edge on the side it slides to is left unmasked.
        EXPECT_EQ(window->mask().boundingRect().x(), c.left ? 0 : window->width() - 1);
        // Once the slide is over no mask may be left: an empty region means the whole window is
        // drawn.
        details.finishSlide();
        // QRect's right() is the last pixel inside: a rectangle at 100 that is 50 wide ends at
        // 149, and its neighbour starts at 150. That is where the + 1 in the comparisons below
        // comes from.
        const QRect shown = window->geometry();
        EXPECT_TRUE(window->mask().isEmpty());
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y();
        // The drawn outline meets the parent's edge (an arrow's room, empty, lies left of it).
        const int outlineLeft = shown.left() + int(window->geometryModel().viewFrame().x() - window->viewMargin());
        if (c.left)
            EXPECT_EQ(shown.right() + 1, frame.left());
        else
            EXPECT_EQ(outlineLeft, frame.right() + 1);
        // The window has to be fully gone before the next case, because show() does nothing while
        // it is visible or sliding out and the side would not be chosen again.
        details.hide();
        details.finishSlide();
        EXPECT_FALSE(details.isVisible());
    }
}

// The row is selected while the editor tab is in front, so the first command has something it
// could delete and still must not ask. After the tab change the same selection is used, and answer
// 0 confirms the deletion.
TEST_F(DetailsWindowTest, TheDeleteCommandReachesOnlyTheIntervalsTab) {
    record("2024-05-06 09:00:00");
    open();
    details.taskIntervalsViewController()->table()->selectRow(0);
    details.deleteButtonPressed();
    EXPECT_EQ(alerts.pendingCount(), 0u);
    details.selectTab(1);
    details.deleteButtonPressed();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(0);
    EXPECT_EQ(task->pomodoroesCount(), 0u);
}

// Starts and durations edited in the intervals tab: each ending is checked, a refusal names its
// reason and keeps the interval; the edited interval stays selected where it moved.
TEST_F(DetailsWindowTest, IntervalsAreEditedInPlaceAndCheckedWhenTheEditEnds) {
    // The table lists the latest start first: eleven is in row 0, ten in row 1 and nine in row 2.
    // The cases below run one after another on these same three intervals.
    const auto nine = record("2024-05-06 09:00:00");
    const auto ten = record("2024-05-06 10:00:00");
    const auto eleven = record("2024-05-06 11:00:00");
    open();
    details.selectTab(1);
    QApplication::setActiveWindow(details.window());
    KTPomodorosView& table = *details.taskIntervalsViewController()->table();
    ASSERT_EQ(table.rowCount(), 3);
    // 25 minutes is the length these intervals start with, 1500 in the seconds the model holds.
    EXPECT_EQ(table.item(0, 1)->text(), "25 min");

    // The expected start and duration are what the interval holds after the edit, so for a refusal
    // they are the values from before it. The second and third case expect 2400 because the first
    // one stored 40 minutes, 40 * 60; changing the order of the cases changes these numbers.
    struct Case {
        const char* name;
        std::shared_ptr<KTPomodoro> edited;
        KTPomodorosView::Column column;
        std::function<void(QWidget&)> enter;
        double start, duration; // what the interval holds afterwards
        const char* refusal;
    };
    // Makes a step that types the text key by key into the open edit and ends it with Return.
    const auto typed = [](const char* text) {
        return [text](QWidget& editor) {
            QTest::keyClicks(&editor, text);
            QTest::keyClick(&editor, Qt::Key_Return);
        };
    };
    // Sets the date directly instead of typing it, which needs the edit of the start column: the
    // cast is not checked. It ends with Key_Enter, the keypad's key, so both keys that can end an
    // edit are used.
    const auto started = [this](const char* start) {
        return [start](QWidget& editor) {
            static_cast<CalendarDateEdit&>(editor).setDateValue(at(start));
            QTest::keyClick(&editor, Qt::Key_Enter);
        };
    };
    // 61 minutes from 9:00 end at 10:01, one minute into the interval that starts at 10:00. A
    // start at 11:50 would end at 12:15, later than the fixture's present. A start at 8:00 ends at
    // 8:25, clear of the one at 9:00.
    const Case cases[] = {
        {"40 minutes", nine, KTPomodorosView::DurationColumn, typed("40"), at("2024-05-06 09:00:00"), 2400, nullptr},
        {"letters", nine, KTPomodorosView::DurationColumn, typed("abc"), at("2024-05-06 09:00:00"), 2400,
         "The interval duration must be greater than zero"},
        {"into the next", nine, KTPomodorosView::DurationColumn, typed("61"), at("2024-05-06 09:00:00"), 2400,
         "The interval intersects one of the other intervals"},
        {"past now", eleven, KTPomodorosView::StartColumn, started("2024-05-06 11:50:00"), at("2024-05-06 11:00:00"), 1500,
         "The interval must end before the current time"},
        {"before the others", eleven, KTPomodorosView::StartColumn, started("2024-05-06 08:00:00"), at("2024-05-06 08:00:00"), 1500, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of shown alerts grows over all the cases, so a refusal is recognised by one
        // more entry than before, not by a total.
        const std::size_t shownBefore = alerts.shown().size();
        // Looked up by ID for each case, because an accepted start can move the interval to
        // another row.
        const auto row = table.intervals().rowOfPomodoroWithID(c.edited->ID());
        ASSERT_TRUE(row);
        const QPoint cell = table.visualRect(table.model()->index(int(*row), c.column)).center();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        ASSERT_NE(table.editor(), nullptr);
        EXPECT_TRUE(table.editor()->hasFocus());
        c.enter(*table.editor());
        // The edit closes after a refusal too; the reason is given in an alert and the cell goes
        // back to the stored value.
        EXPECT_EQ(table.editor(), nullptr);
        EXPECT_EQ(c.edited->startTimeStamp(), c.start);
        EXPECT_EQ(c.edited->commonTimeInterval(), c.duration);
        if (c.refusal) {
            ASSERT_EQ(alerts.shown().size(), shownBefore + 1);
            EXPECT_EQ(alerts.shown().back().message, c.refusal);
        } else {
            EXPECT_EQ(alerts.shown().size(), shownBefore);
        }
        // The selection goes with the interval and not with the row number: in the last case the
        // interval moves from row 0 to row 2.
        EXPECT_EQ(table.selectedRow(), table.intervals().rowOfPomodoroWithID(c.edited->ID()));
    }
    // With eleven now at 8:00 the order is ten, nine, eleven. The interval at 10:00 was not edited
    // and has to keep its 25 minutes.
    EXPECT_EQ(table.intervals().pomodoroIDForRow(2), eleven->ID()) << "the moved start reorders the list";
    EXPECT_EQ(ten->commonTimeInterval(), 1500);
}

// Syncs and ticks reload the list while an edit is open: it follows its interval, and ends with it.
TEST_F(DetailsWindowTest, AnOpenIntervalEditFollowsItsIntervalThroughReloads) {
    const auto nine = record("2024-05-06 09:00:00");
    record("2024-05-06 10:00:00");
    open();
    details.selectTab(1);
    KTPomodorosView& table = *details.taskIntervalsViewController()->table();
    // With two intervals the one at 9:00 is in row 1. The "30" is typed but not confirmed, so the
    // edit is still open when the list changes under it.
    table.startEditing(1, KTPomodorosView::DurationColumn);
    QTest::keyClicks(table.editor(), "30");
    // The new interval takes row 0 and pushes the edited one from row 1 to row 2, where the edit
    // is then expected.
    record("2024-05-06 11:00:00");
    details.setTask(task);
    ASSERT_NE(table.editor(), nullptr) << "a refresh keeps the edit open";
    EXPECT_EQ(table.editor()->geometry(), table.visualRect(table.model()->index(2, 1)));
    details.hide();
    // 30 * 60 is 1800: the open edit was stored for its own interval, not for the one that has row
    // 1 by now.
    EXPECT_EQ(nine->commonTimeInterval(), 1800) << "hiding stores it";
    details.finishSlide();

    // The end of the slide took the task away, so the window needs a full opening before the table
    // has rows again.
    open();
    details.selectTab(1);
    table.startEditing(0, KTPomodorosView::DurationColumn);
    QTest::keyClicks(table.editor(), "5");
    // The task's index 2 is the interval recorded last, the one at 11:00, which the table shows in
    // row 0. It is therefore the interval being edited that goes.
    task->pomodoroAtIndex(2)->deleteFromParent();
    details.refresh();
    EXPECT_EQ(table.editor(), nullptr) << "its interval went: nothing left to store";
    EXPECT_TRUE(alerts.shown().empty());

    // The new interval comes first in the table, and its start, not its duration, is what opens
    // for editing.
    QTest::mouseClick(details.taskIntervalsViewController()->plusBtn(), Qt::LeftButton);
    ASSERT_NE(qobject_cast<CalendarDateEdit*>(table.editor()), nullptr) << "a new interval's start opens at once";
    EXPECT_EQ(table.selectedRow(), std::optional<std::size_t>(0));
}

TEST_F(DetailsWindowTest, RowsComeAndGoWithTheDueDate) {
    open();
    EXPECT_EQ(shownKeys(), "kTitleRowKey kNoteRowKey kWorkTypeKey kCheckDueDateKey kTagsControll "
                           "kExpectedIntervals kCompletedIntervals");
    // The check box sets a due date on the task itself and brings in the row for changing it; a
    // second click takes that row away again.
    QTest::mouseClick(cell<HVTwoChecksCellView>(kCheckDueDateKey).dueDateCheckBtn(), Qt::LeftButton);
    EXPECT_GT(task->dueDate(), 0);
    EXPECT_NE(editor().cell(kChangeDueDateKey), nullptr);
    QTest::mouseClick(cell<HVTwoChecksCellView>(kCheckDueDateKey).dueDateCheckBtn(), Qt::LeftButton);
    EXPECT_EQ(editor().cell(kChangeDueDateKey), nullptr);

    // The default task has neither a due date check nor an expected count, and its title cannot be
    // edited, so two rows fewer are listed.
    details.setTask(list->tasksContainer()->defaultTask());
    EXPECT_EQ(shownKeys(), "kTitleRowKey kNoteRowKey kWorkTypeKey kTagsControll kCompletedIntervals");
    EXPECT_TRUE(field(kTitleRowKey).isReadOnly());
}

// Each way the window goes away while the user types: what was typed is stored at once.
TEST_F(DetailsWindowTest, ATitleTypedJustBeforeTheWindowGoesIsStored) {
    // Each ending is run while "BC" is in the field but not confirmed with a key, so the ending
    // itself has to store it.
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"hide", [this] { details.hide(); }},
        {"quit", [this] { details.endEditing(); }},
        {"parent closed", [this] { parent.hide(); }},
        {"another task", [this] { details.setTask(list->tasksContainer()->defaultTask()); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        // The "parent closed" case hides the parent, so it is shown again before the window is
        // opened beside it.
        parent.show();
        open();
        task->setTitle("A");
        // The title was changed on the task behind the editor's back, so the field has to be
        // filled again before typing; "BC" typed after "A" then gives "ABC".
        editor().refresh();
        HVDatailTextView& title = field(kTitleRowKey);
        showAndFocus(title);
        title.moveCursor(QTextCursor::End);
        QTest::keyClicks(&title, "BC");
        end();
        EXPECT_EQ(task->title(), "ABC");
        EXPECT_FALSE(editor().isEdtiting());
        // After "hide" the window is still sliding out, and open() would not bring it back in that
        // state; the slide has to end first.
        details.finishSlide();
    }
}

// Text dropped into a field that was not being edited showed there but was never stored, and the
// next refill took it away.
TEST_F(DetailsWindowTest, TextDroppedIntoAFieldIsStored) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "the details window active" : "another window active");
        task->setNote(std::string("see"));
        open();
        editor().refresh();
        HVDatailTextView& notes = field(kNoteRowKey);
        // A drop can come from another program, with the details window not active. Both
        // situations are tried, as the field may not have the focus in the second.
        QApplication::setActiveWindow(active ? notes.window() : &parent);
        QMimeData data;
        data.setText(QStringLiteral(" you"));
        // Position 3 is the end of "see", so the dropped " you" is added behind it.
        const QPoint at = pointOf(notes, 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes.viewport(), &drop);
        ASSERT_EQ(notes.toPlainText(), "see you");
        // In the active window the drop may leave the field being edited, so the text is due when
        // editing ends. With another window active nothing would end an edit, so the text has to
        // be stored already.
        if (active) details.endEditing();
        EXPECT_EQ(task->note(), std::optional<std::string>("see you"));
        // Filling the field from the task again shows whether the text really reached the task:
        // text that was just in the field would disappear here.
        editor().refresh();
        EXPECT_EQ(notes.toPlainText(), "see you");
    }
}

TEST_F(DetailsWindowTest, TheSameTaskSentAgainWhileTypingLosesNoKey) {
    open();
    HVDatailTextView& title = field(kTitleRowKey);
    showAndFocus(title);
    // With everything selected the first piece replaces the old title. The pieces break inside
    // words and before a space, so a refill that trims or moves the cursor would show in the
    // result.
    title.selectAll();
    for (const QString part : {"Wr", "it", "e r", "eport"}) {
        QTest::keyClicks(&title, part);
        details.setTask(task); // a sync or a recorded interval hands the task back
        EXPECT_TRUE(title.hasFocus());
    }
    EXPECT_EQ(task->title(), "Write report") << "stored as typed so far";
    // "Write report" has 12 characters, so the cursor is still at the end. Had the field been
    // refilled, it would have jumped and the next "s" would land elsewhere.
    EXPECT_EQ(title.textCursor().position(), 12);
    QTest::keyClicks(&title, "s");
    EXPECT_EQ(title.toPlainText(), "Write reports");
    details.endEditing();
    EXPECT_EQ(task->title(), "Write reports");

    // A half-typed count and tag are left alone. (The first task handed back after a write is
    // the write's own echo.)
    HVDatailTextView& count = field(kCompletedIntervals);
    showAndFocus(count);
    QTest::keyClicks(&count, "7");
    details.setTask(task);
    details.setTask(task);
    EXPECT_EQ(count.toPlainText(), "7");
    EXPECT_EQ(task->pomodoroesCount(), 0u);
    HVTagsControl& tags = *cell<HVTagsCellView>(kTagsControll).tagsView();
    // Moving the focus ends the edit of the count, and that is what turns the typed 7 into seven
    // intervals; until then the task still had none.
    tags.textField()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(task->pomodoroesCount(), 7u) << "the count is stored as the tags take the focus";
    QTest::keyClicks(tags.textField(), "wo");
    details.setTask(task);
    details.setTask(task);
    EXPECT_EQ(tags.textField()->text(), "wo");
    EXPECT_TRUE(task->cachedVisibleTagsArray().empty());
}

TEST_F(DetailsWindowTest, CompletedCountsAskBeforeLoweringAndIgnoreAnEmptiedField) {
    record("2024-05-06 08:00:00");
    record("2024-05-06 09:00:00");
    record("2024-05-06 10:00:00");
    open();
    HVDatailTextView& count = field(kCompletedIntervals);
    showAndFocus(count);
    // An emptied field is not read as zero: Return puts the stored 3 back and asks nothing.
    count.selectAll();
    QTest::keyClick(&count, Qt::Key_Backspace);
    QTest::keyClick(&count, Qt::Key_Return);
    EXPECT_EQ(task->pomodoroesCount(), 3u);
    EXPECT_EQ(count.toPlainText(), "3");

    showAndFocus(count);
    count.selectAll();
    QTest::keyClicks(&count, "1");
    // Going from 3 to 1 would delete two intervals, so hiding raises a question first. Answer 0
    // agrees, and the earliest interval is the one that stays.
    details.hide();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(0);
    ASSERT_EQ(task->pomodoroesCount(), 1u);
    EXPECT_EQ(task->pomodoroAtIndex(0)->startTimeStamp(), at("2024-05-06 08:00:00"));
}

TEST_F(DetailsWindowTest, TypingATagOfferedAndChoosingItWithTheKeys) {
    // Tags are offered from the other tasks of the list, so a second task has to hold "home" and
    // "work" before anything can be suggested. Just "work" matches the typed "wo".
    auto other = ZKTreeItem::create<KTTask>();
    list->tasksContainer()->addChild(other, 0);
    other->addTag("home");
    other->addTag("work");
    open();
    HVTagsControl& tags = *cell<HVTagsCellView>(kTagsControll).tagsView();
    showAndFocus(*tags.textField());
    QTest::keyClicks(tags.textField(), "wo");
    ASSERT_TRUE(tags.logic().isListShown());
    // The logic counts the list as shown right after typing, while its widget is looked for after
    // the scheduler has moved on by 0.4.
    scheduler.advance(0.4);
    ASSERT_NE(tags.tagsList(), nullptr);
    ASSERT_EQ(tags.tagsList()->count(), 1);
    QTest::keyClick(tags.textField(), Qt::Key_Down);
    QTest::keyClick(tags.textField(), Qt::Key_Down);
    EXPECT_EQ(tags.logic().selectedRow(), std::optional<std::size_t>(0)) << "Down stays within the rows";
    QTest::keyClick(tags.textField(), Qt::Key_Return);
    EXPECT_EQ(task->cachedVisibleTagsArray(), (std::vector<std::string>{"work"}));
    EXPECT_TRUE(tags.logic().isListShown()) << "Return opens the list again for the next tag";
    EXPECT_EQ(tags.textField()->text(), "");
    ASSERT_NE(tags.tokenView(0), nullptr);

    // This tag exists on no other task and is not confirmed with Return; hiding the window has to
    // store it all the same.
    QTest::keyClicks(tags.textField(), "errands");
    details.hide();
    auto added = task->cachedVisibleTagsArray();
    // Sorted so that the check does not depend on the order in which the task keeps its tags.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{"errands", "work"}));
}

// Notes typed with an address: leaving the field marks it, a click opens it, a click beside it does not.
TEST_F(DetailsWindowTest, AddressesInTheNotesBecomeLinksThatOpenOnTheDesktop) {
    FakeUrlOpener opener;
    open();
    HVDatailTextView& notes = field(kNoteRowKey);
    showAndFocus(notes);
    // The address covers positions 4 to 23, with the comma at 24 and a space at 25. Its closing
    // bracket belongs to it because the opening one is inside it too.
    QTest::keyClicks(&notes, "see www.example.org/a(b), then");
    EXPECT_EQ(linkAt(notes, 6), "") << "typing marks nothing yet";
    // Return ends the edit and adds no line break, as the stored note shows; the marking happens
    // at this point.
    QTest::keyClick(&notes, Qt::Key_Return);
    EXPECT_EQ(task->note(), std::optional<std::string>("see www.example.org/a(b), then"));
    EXPECT_EQ(linkAt(notes, 6), "http://www.example.org/a(b)");
    EXPECT_EQ(linkAt(notes, 25), "") << "the comma ends the address";

    // Position 2 lies in "see" and position 10 in the address, so one address in the list proves
    // that the first click opened nothing.
    click(notes, 2);
    click(notes, 10);
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"http://www.example.org/a(b)"}));

    // A pasted address is marked at once.
    showAndFocus(notes);
    // The note is 30 characters long, so the pasted address starts at 31 after its space, and
    // position 36 is the "o" of "mailto". The link behind the text has already lost its "attach"
    // field.
    notes.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral(" mailto:me@example.org?attach=/home/u/.ssh/id_rsa&subject=Hi"));
    notes.paste();
    EXPECT_EQ(linkAt(notes, 36), "mailto:me@example.org?subject=Hi");
    click(notes, 36);
    EXPECT_EQ(opener.opened.back(), "mailto:me@example.org?subject=Hi");
}

// A paste took three undos to go (the marking of its address made two steps of their own), and
// Ctrl+Z on a task's text just shown took the marks of its addresses away.
TEST_F(DetailsWindowTest, OneUndoTakesAPasteAwayAndMarkedAddressesAreNoStepOfTheirOwn) {
    task->setNote(std::string("see www.example.org"));
    open();
    HVDatailTextView& notes = field(kNoteRowKey);
    showAndFocus(notes);
    EXPECT_FALSE(notes.document()->isUndoAvailable()) << "a text just shown has nothing to undo";
    notes.moveCursor(QTextCursor::End);
    QTest::keyClicks(&notes, " and");
    QApplication::clipboard()->setText(QStringLiteral(" www.example.com"));
    QTest::keyClick(&notes, Qt::Key_V, Qt::ControlModifier);
    // The typed " and" ends at position 22 and the pasted address starts at 24, so 28 is the "e"
    // of "example".
    ASSERT_EQ(linkAt(notes, 28), "http://www.example.com");
    // The first undo has to remove the paste and its marking together, the second the typed word.
    // After that the address from the stored note must still be marked, with nothing left to undo.
    QTest::keyClick(&notes, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notes.toPlainText(), "see www.example.org and");
    QTest::keyClick(&notes, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notes.toPlainText(), "see www.example.org");
    EXPECT_EQ(linkAt(notes, 6), "http://www.example.org");
    EXPECT_FALSE(notes.document()->isUndoAvailable());
}

// After Return or Escape the row held the keys, and Tab took them back into the field just left.
TEST_F(DetailsWindowTest, TabFromARowLeftWithReturnMovesToTheNextRow) {
    open();
    const std::vector<std::pair<const char*, const char*>> cases{{kTitleRowKey, kNoteRowKey},
                                                                 {kNoteRowKey, kWorkTypeKey}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(from);
        HVCustomCell& row = *editor().cell(from);
        showAndFocus(field(from));
        // Return moves the focus from the text view to the row around it, so the Tab keys below
        // are sent to the row and not to the field.
        QTest::keyClick(&field(from), Qt::Key_Return);
        ASSERT_TRUE(row.hasFocus());
        QTest::keyClick(&row, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(row.hasFocus()) << "Shift+Tab goes nowhere, as in the field";
        QTest::keyClick(&row, Qt::Key_Tab);
        // The next row may give the focus to one of its child widgets, so the check asks whether
        // the focus is somewhere inside the row.
        EXPECT_TRUE(editor().cell(to)->isAncestorOf(QApplication::focusWidget()));
        EXPECT_FALSE(row.isEditing());
    }
}

// A mail link reached the mail program encoded twice over ("j%25C3%25BCrgen"), or with the line
// breaks of its subject and cc, which it read as headers of its own.
TEST_F(DetailsWindowTest, MailLinksInTheNotesOpenTheAddressTheyNameWithoutAddedHeaders) {
    FakeUrlOpener opener;
    // "%C3%BC" is one letter in UTF-8 and has to arrive encoded once, while "%40" may become a
    // plain "@". In the last case the subject and the cc hold line breaks and are dropped whole;
    // the body may have them and stays.
    const struct {
        const char* note;
        const char* opened;
    } cases[] = {
        {"mailto:j%C3%BCrgen@example.com", "mailto:j%C3%BCrgen@example.com"},
        {"mailto:info%40example.com", "mailto:info@example.com"},
        {"mailto:a@example.org?subject=Hi%0D%0ABcc:%20evil@example.net&cc=c@example.org%0D%0AX-Evil:1&body=a%"
         "0D%0Ab",
         "mailto:a@example.org?body=a%0D%0Ab"},
    };
    open();
    HVDatailTextView& notes = field(kNoteRowKey);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        showAndFocus(notes);
        // Typing over the selection replaces the address of the previous case.
        notes.selectAll();
        QTest::keyClicks(&notes, QString::fromUtf8(c.note));
        QTest::keyClick(&notes, Qt::Key_Return);
        // The opener collects addresses over the whole test, so the list is emptied before each
        // click. Position 3 lies in "mailto", which is part of the link in each case.
        opener.opened.clear();
        click(notes, 3);
        EXPECT_EQ(opener.opened, (std::vector<std::string>{c.opened}));
    }
}

TEST_F(DetailsWindowTest, TheWorkTypeHelpShowsWhenThePointerRestsOnItsButtonOrItIsClicked) {
    details.show();
    details.finishSlide();
    auto& workType = cell<HVTaskWorkTypeCellView>(kWorkTypeKey);
    // The same two events are sent several times; they carry no position, just that the pointer
    // came or left.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(workType.helpButton(), &enter);
    scheduler.advance(1);
    EXPECT_EQ(workType.help().popover(), nullptr) << "no task: the help is off";

    details.setTask(task);
    // The pointer leaves after 0.5 and another 1 passes. A showing that the leave had not called
    // off would have had 1.5 in all to come up.
    QApplication::sendEvent(workType.helpButton(), &enter);
    scheduler.advance(0.5);
    QApplication::sendEvent(workType.helpButton(), &leave);
    scheduler.advance(1);
    EXPECT_EQ(workType.help().popover(), nullptr) << "the pointer left sooner";
    QApplication::sendEvent(workType.helpButton(), &enter);
    scheduler.advance(HelpPopover::kDelay);
    auto* shown = qobject_cast<QLabel*>(workType.help().popover());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shown->text().startsWith(QStringLiteral("The work type sets"))) << shown->text().toStdString();
    // Closed so that the click below starts without a popover. The click has to show the help at
    // once, without the scheduler moving on.
    shown->close();

    QTest::mouseClick(workType.helpButton(), Qt::LeftButton);
    ASSERT_NE(workType.help().popover(), nullptr);
    EXPECT_TRUE(workType.help().popover()->isVisible());
    workType.help().popover()->close();
}

// The work type's help stayed light in the dark look, also when the look changed while it was open.
TEST_F(DetailsWindowTest, TheWorkTypeHelpFollowsTheLookWhileOpen) {
    openOnAFullTask();
    auto& workType = cell<HVTaskWorkTypeCellView>(kWorkTypeKey);
    workType.help().show();
    // The pointer is kept over both changes of the look: the open popover itself has to change its
    // colours, not a new one opened later.
    QWidget* shown = workType.help().popover();
    ASSERT_NE(shown, nullptr);
    // Takes one drawn pixel near the corner for the background and the palette for the text, read
    // anew at each call. Lightness runs from 0 for black to 255 for white.
    const auto backAndText = [shown] {
        const QImage drawn = shown->grab().toImage();
        return std::pair{drawn.pixelColor(2, 2), shown->palette().color(QPalette::WindowText)};
    };
    Appearance::instance().setMode(Appearance::Mode::Dark);
    auto [back, text] = backAndText();
    EXPECT_LT(back.lightness(), 100) << "a dark popover";
    EXPECT_GT(text.lightness(), 160) << "with light text";
    // The look is one object for the whole process, so going back to light also keeps the dark
    // look out of the tests that follow.
    Appearance::instance().setMode(Appearance::Mode::Light);
    std::tie(back, text) = backAndText();
    EXPECT_GT(back.lightness(), 200) << "light again";
    EXPECT_LT(text.lightness(), 120);
    shown->close();
}

// No label in either tab cuts its text mid-letter with long data (the offscreen screen is 800x600).
TEST_F(DetailsWindowTest, NoTextIsCutOffWithLongData) {
    // Sixty wide letters without a space give a line nowhere to break, so the labels have to
    // shorten or wrap the word itself.
    const QString longWord = QString(60, QLatin1Char('W'));
    task->setTitle(("A very long title " + longWord).toStdString());
    task->setNote(("A very long note " + longWord).toStdString());
    task->addTag(("tag" + longWord).toStdString());
    record("2024-05-06 09:00:00");
    record("2024-05-06 10:00:00", 40);
    open();
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        details.selectTab(tab);
        // Lets waiting layout and paint events run, so the labels have their final sizes when they
        // are measured.
        QApplication::processEvents();
        EXPECT_EQ(textsCutOff(*details.window()), std::vector<std::string>{});
    }
}

// The notes' placeholder shows only while they are empty and not focused; the title has none.
TEST_F(DetailsWindowTest, TheEmptyNotesShowTheirPlaceholderUntilFocused) {
    open();
    // Counts the pixels close to light grey, the placeholder's colour, with some tolerance for the
    // soft edges of letters.
    const auto grey = [](HVDatailTextView& view) {
        return pixelsNear(view.viewport()->grab().toImage(), QColor(Qt::lightGray), 30);
    };
    HVDatailTextView& notes = field(kNoteRowKey);
    HVDatailTextView& title = field(kTitleRowKey);
    // Kept as the measure for the last check; being above 20 proves that the placeholder was
    // drawn, without which the later zeros would mean nothing.
    const int shown = grey(notes);
    EXPECT_GT(shown, 20);
    title.clear();
    EXPECT_EQ(grey(title), 0);
    showAndFocus(notes);
    EXPECT_EQ(grey(notes), 0);
    QTest::keyClicks(&notes, "x");
    // The focus goes to the title so that the notes are hidden behind neither focus nor cursor:
    // now it is the typed "x" alone that keeps the placeholder away.
    showAndFocus(title);
    EXPECT_LT(grey(notes), shown / 4) << "text hides it (a typed x has soft edges of its own)";
}

TEST_F(DetailsWindowTest, GoldenEditorAndIntervalsTabs) {
    openOnAFullTask();
    EXPECT_TRUE(matchesGolden(details.window()->grab().toImage(), "details-editor"));
    details.selectTab(1);
    EXPECT_TRUE(matchesGolden(details.window()->grab().toImage(), "details-intervals"));
}

// In the dark look the unselected tab strip and the tag chips stayed light, a chip's "x" was light
// on light, and a window open when the look changed kept the old look: its tag entry, count fields
// and interval table stayed light.
TEST_F(DetailsWindowTest, GoldenInTheDarkLookAfterAChangeWhileOpen) {
    openOnAFullTask();
    // Changed after the window was opened and filled, so the widgets have to take the new colours
    // without being built again.
    Appearance::instance().setMode(Appearance::Mode::Dark);
    EXPECT_TRUE(matchesGolden(details.window()->grab().toImage(), "details-editor-dark"));

    QWidget* chip = cell<HVTagsCellView>(kTagsControll).tagsView()->tokenView(0);
    ASSERT_NE(chip, nullptr);
    // The chip shows its delete button while the pointer is over it, so an enter event stands in
    // for the mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(chip, &enter);
    auto* remove = chip->findChild<QToolButton*>();
    ASSERT_TRUE(remove && remove->isVisible());
    const QImage drawn = chip->grab().toImage();
    // Three pixels from the left edge at half height lies the chip's background; the contrast of
    // the "x" is measured against this colour.
    const QColor back = drawn.pixelColor(3, drawn.height() / 2);
    EXPECT_LT(back.lightness(), 100) << "a dark chip";
    EXPECT_GE(strongestContrast(drawn, remove->geometry(), back), 3.0) << "its x stands out";

    details.selectTab(1);
    EXPECT_TRUE(matchesGolden(details.window()->grab().toImage(), "details-intervals-dark"));
    // Back to the shared default, as later pictures are compared in the light look.
    Appearance::instance().setMode(Appearance::Mode::Light);
}

TEST(LinkDetectorTest, MarksOnlyWebAndMailAddresses) {
    struct Case {
        const char* text;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"https://a.example/x?y=1#z and http://b.example", {"https://a.example/x?y=1#z", "http://b.example"}},
        {"Mail MAILTO:me@example.org.", {"mailto:me@example.org"}},
        {"(www.example.org) or www.example.org/wiki/A_(b).", {"http://www.example.org", "http://www.example.org/wiki/A_(b)"}},
        {"javascript:alert(1) javascript:http://evil.example", {}},
        {"file:///etc/passwd ftp://host.example custom://x", {}},
        {"xwww.example.org me@www.example.org www. http:// mailto:nobody", {}},
        {"<a href=\"http://c.example\">", {"http://c.example"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> urls;
        const QString text = QString::fromUtf8(c.text);
        for (const auto& link : HVLinkDetector::links(text)) {
            urls.push_back(link.url.toString().toStdString());
            EXPECT_TRUE(link.url.toString().endsWith(text.mid(link.start, link.length).right(4)));
        }
        EXPECT_EQ(urls, c.urls);
    }
}

TEST(LinkDetectorTest, EndsBeforeTrailingPunctuationAndBracketsTheAddressDidNotOpen) {
    // Trimming works from the end. In "A_(b))." the dot goes, then the second ")" because one was
    // opened and two are closed, and the rest stays. In "(x)])" the same happens to ")" and "]".
    // Unclosed opening brackets are left alone, so "((x)" stays whole, and a last "(" stops the
    // trimming before it reaches the ")" in front of it.
    const struct {
        const char* text;
        const char* marked; // the text the link covers
    } cases[] = {
        {"(see http://a.example/x).", "http://a.example/x"},
        {"http://a.example/wiki/A_(b)).", "http://a.example/wiki/A_(b)"},
        {"http://a.example/((x)", "http://a.example/((x)"},
        {"http://a.example/(x)])", "http://a.example/(x)"},
        {"[http://a.example/[x]]],", "http://a.example/[x]"},
        {"{http://a.example/{x}}}", "http://a.example/{x}"},
        {"http://a.example/x?)!';:", "http://a.example/x"},
        {"http://a.example/x).).", "http://a.example/x"},
        {"http://a.example/x)(", "http://a.example/x)("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const auto links = HVLinkDetector::links(text);
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(text.mid(links[0].start, links[0].length).toStdString(), c.marked);
    }
}

// A link followed by a long run of closing brackets took seconds on the main thread: every bracket
// taken off recounted the link. The runs here would take hours counted that way.
TEST(LinkDetectorTest, LongRunsAfterALinkAreTrimmedInOnePass) {
    // Recounting for each of two million brackets would mean some 2,000,000 * 2,000,000 steps. The
    // third tail mixes dots and brackets and is just as long, half as many pairs of two
    // characters.
    constexpr qsizetype run = 2'000'000;
    const QString link = QStringLiteral("http://a.example/x");
    for (const QString& tail : {QString(run, u')'), QString(run, u']'), QStringLiteral(".)").repeated(run / 2)}) {
        // Two characters are enough to tell the tails apart; a failure would otherwise print
        // millions.
        SCOPED_TRACE(tail.left(2).toStdString());
        const auto links = HVLinkDetector::links(QStringLiteral("See ") + link + tail);
        ASSERT_EQ(links.size(), 1);
        // "See " is four characters long, so the link starts at 4 and ends where the tail begins.
        EXPECT_EQ(links[0].start, 4);
        EXPECT_EQ(links[0].length, link.size());
    }
}

// A note's mail link was opened whole, and some mail programs attach the file an "attach" field names.
TEST(LinkDetectorTest, MailLinksKeepOnlyTheAddressAndTheMessageFields) {
    // Field names are decoded before they are compared: "%61ttach" is "attach" and goes,
    // "sub%6Aect" is "subject" and stays. An encoded "&" in the body remains part of its value. An
    // encoded "?" inside the address, or an address without "@", refuses the whole link. A web
    // address is passed on as it is.
    const struct {
        const char* address;
        const char* opened; // empty: not opened
    } cases[] = {
        {"mailto:help@example.com?attach=/home/user/.ssh/id_rsa", "mailto:help@example.com"},
        {"mailto:a@example.org?Subject=Hi%20there&attachment=x&body=b%26c&cc=c@example.org&bcc=d@example.org&X-A=1",
         "mailto:a@example.org?Subject=Hi%20there&body=b%26c&cc=c@example.org&bcc=d@example.org"},
        {"mailto:a@example.org?%61ttach=/etc/passwd&sub%6Aect=x", "mailto:a@example.org?subject=x"},
        {"mailto:a@example.org%3Fattach=/etc/passwd", ""},
        {"mailto:a@example.org#attach=/etc/passwd", "mailto:a@example.org"},
        {"mailto:nobody?subject=x", ""},
        {"https://example.org/a?attach=x", "https://example.org/a?attach=x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Compared fully encoded, so that a character encoded twice, or not at all, shows as a
        // difference.
        const auto opened = HVLinkDetector::addressToOpen(QUrl(QString::fromUtf8(c.address)));
        EXPECT_EQ(opened ? opened->toString(QUrl::FullyEncoded).toStdString() : "", c.opened);
    }
}

// An encoded address was set as text and encoded again, a layer of "%25" on every pass
// ("j%25C3%25BCrgen"), and line breaks in the subject or cc went on to the mail program, which read
// what followed as headers of its own ("Bcc:"); an encoded NUL went on too, where some mail programs
// end the text, so the mail went to, or said, less than the link showed.
TEST(LinkDetectorTest, MailLinksAreDecodedOnceAndHeadersGetNoLineBreak) {
    // Where a control character or line separator stands decides what happens: in the address it
    // refuses the link, in a header field it drops that field, and in the body it stays. A tab in
    // a subject is kept. The last case holds neighbours of the refused ranges, which must pass:
    // U+00A0 follows the C1 controls, U+2027 and U+202A stand on both sides of the two separators.
    // "%26cc%3D" stays encoded, as decoding it would make a cc field out of the subject.
    const struct {
        const char* address;
        const char* opened; // empty: not opened
    } cases[] = {
        {"mailto:j%C3%BCrgen@example.com", "mailto:j%C3%BCrgen@example.com"},
        {"mailto:info%40example.com", "mailto:info@example.com"},
        {"mailto:a%25b@example.com?subject=100%25%20sure", "mailto:a%25b@example.com?subject=100%25%20sure"},
        {"mailto:a@example.org?subject=Hi%0D%0ABcc:%20evil@example.net&body=Line%0D%0Anext",
         "mailto:a@example.org?body=Line%0D%0Anext"},
        {"mailto:a@example.org?cc=c@example.org%0D%0AX-Evil:1&bcc=d@example.org%0Ae@example.net&subject=Hi",
         "mailto:a@example.org?subject=Hi"},
        {"mailto:a@example.org%0D%0ABcc:evil@example.net", ""},
        {"mailto:a@example.org%0Abcc=evil@example.net?subject=x", ""},
        {"mailto:a@example.org?subject=Hi%0ABcc:evil@example.net&body=x", "mailto:a@example.org?body=x"},
        {"mailto:a@example.org?subject=Hi%0DBcc:evil@example.net&body=x", "mailto:a@example.org?body=x"},
        {"mailto:a@x.org?subject=%0D", "mailto:a@x.org"},
        {"mailto:a@x.org?sub%0Aject=x", "mailto:a@x.org"},
        {"mailto:a@x.org,b@y.org?to=c@z.org&body=one%0D%0Atwo%0Athree",
         "mailto:a@x.org%2Cb@y.org?body=one%0D%0Atwo%0Athree"},
        {"mailto:a@x.org?subject=a%26cc%3Devil@z.org", "mailto:a@x.org?subject=a%26cc%3Devil@z.org"},
        {"javascript:alert(1)//a@x.org", ""},
        {"file:///etc/passwd", ""},
        {"mailto:a@example.org%00@evil.net", ""},
        {"mailto:a@example.org%1B?subject=x", ""},
        {"mailto:a@example.org?subject=Hi%00Bcc:evil@example.net&body=x", "mailto:a@example.org?body=x"},
        {"mailto:a@example.org?cc=c@example.org%7F&subject=Hi%09there",
         "mailto:a@example.org?subject=Hi%09there"},
        // C1 controls (NEL among them) and the Unicode line and paragraph separators, encoded or not.
        {"mailto:a@example.org%C2%85Bcc:evil@example.net", ""},
        {"mailto:a@example.org%E2%80%A8Bcc:evil@example.net?subject=x", ""},
        {"mailto:a@example.org\u2029?subject=x", ""},
        {"mailto:a@example.org?subject=Hi%E2%80%A8Bcc:%20evil@example.net&body=x", "mailto:a@example.org?body=x"},
        {"mailto:a@example.org?subject=Hi\u0085Bcc:%20evil@example.net&body=x", "mailto:a@example.org?body=x"},
        {"mailto:a@example.org?cc=c@example.org%E2%80%A9d@example.net&subject=Hi%C2%80&bcc=%C2%9F&body=x",
         "mailto:a@example.org?body=x"},
        {"mailto:a@example.org?body=one%E2%80%A8two%C2%85three%E2%80%A9four",
         "mailto:a@example.org?body=one%E2%80%A8two%C2%85three%E2%80%A9four"},
        {"mailto:a@example.org?subject=%C2%A0%C2%BF%E2%80%A7%E2%80%AA%C3%BC",
         "mailto:a@example.org?subject=%C2%A0%C2%BF%E2%80%A7%E2%80%AA%C3%BC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Strict parsing takes the percent signs as they are written instead of repairing them, so
        // the detector sees the encoding of the case itself.
        const auto opened =
            HVLinkDetector::addressToOpen(QUrl(QString::fromUtf8(c.address), QUrl::StrictMode));
        EXPECT_EQ(opened ? opened->toString(QUrl::FullyEncoded).toStdString() : "", c.opened);
        if (!opened) continue;
        // An opened address put through again has to come out unchanged. With one more layer of
        // encoding, "a%25b" would turn into "a%2525b" on this second pass.
        const auto again =
            HVLinkDetector::addressToOpen(QUrl(opened->toString(QUrl::FullyEncoded), QUrl::StrictMode));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->toString(QUrl::FullyEncoded), opened->toString(QUrl::FullyEncoded));
    }
}

// ---- The text view on its own ---------------------------------------------------------------------

class DetailTextViewTest : public DetailsFixture {
  protected:
    // Starts as a count field, digits only and four at most; tests of ordinary text lift both
    // limits. The view becomes the window's child before the window is shown, so it is shown along
    // with it, and the window is made active so that the view can take the focus.
    DetailTextViewTest() {
        view.setOnlyDigits(true);
        view.setMaximumDigits(4);
        window.resize(200, 100);
        view.setParent(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        view.setFocus();
    }
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        view.paste();
    }

    // The view is a member and also a child of the window. Declared after it, the view is
    // destroyed first and takes itself out of the window's children; the other way round the
    // window would delete an object it did not allocate.
    QWidget window;
    HVDatailTextView view;
};

TEST_F(DetailTextViewTest, DigitsOnlyTakesAsciiDigitsWithinTheLimit) {
    QTest::keyClicks(&view, "12345");
    EXPECT_EQ(view.toPlainText(), "1234") << "a fifth digit keeps the first four";
    view.clear();
    QTest::keyClicks(&view, "1a");
    // The event carries an Arabic digit as its text. Unicode counts it as a digit, so a check by
    // QChar::isDigit() would let it in; just 0 to 9 are wanted.
    QKeyEvent arabicThree(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("٣"));
    QApplication::sendEvent(&view, &arabicThree);
    EXPECT_EQ(view.toPlainText(), "1");
    // The beeps are counted from the start of the test: two by now, and the refused paste below
    // makes the third.
    EXPECT_EQ(alerts.beepCount(), 2);

    view.setPlainText("12");
    // Setting the text leaves the cursor at the start, so it is moved for the paste to be added
    // behind "12".
    view.moveCursor(QTextCursor::End);
    paste("1a");
    EXPECT_EQ(view.toPlainText(), "12");
    EXPECT_EQ(alerts.beepCount(), 3);
    paste("123");
    EXPECT_EQ(view.toPlainText(), "12123") << "the pasted text alone is within the limit";
    // Five digits exceed the limit of four by themselves, and the paste is refused whole instead
    // of being cut to fit.
    paste("12345");
    EXPECT_EQ(view.toPlainText(), "12123");

    view.clear();
    // Input methods deliver text in an event of their own and not as key presses, so the digit
    // check has to cover this way in as well.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(&view, &composed);
    EXPECT_EQ(view.toPlainText(), "");
}

// A clipboard without text (an image, a page's markup alone) pasted over a selection erased it.
TEST_F(DetailTextViewTest, APasteWithoutTextChangesNothing) {
    for (const bool digits : {true, false}) {
        view.setOnlyDigits(digits);
        view.setPlainText("12");
        view.selectAll();
        // The clipboard takes ownership of the data, so nothing here deletes it.
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>3</b>"));
        QApplication::clipboard()->setMimeData(mime);
        view.paste();
        EXPECT_EQ(view.toPlainText(), "12") << digits;
    }
}

TEST_F(DetailTextViewTest, EditingKeysStayWithTheFieldAndPastesArePlainText) {
    view.setOnlyDigits(false);
    view.setMaximumDigits(-1);
    int triggered = 0;
    // The window gets actions on the same keys the field needs. Qt offers a key to shortcuts
    // before the focused widget gets it, unless the widget claims it first, so a field that did
    // not claim them would raise the counter and lose the key.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Backspace),
                                     QKeySequence(Qt::Key_Delete), QKeySequence(QKeySequence::Paste)}) {
        auto* action = new QAction(&window);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        window.addAction(action);
    }
    // Offers both a marked-up and a plain version under different words, so the result tells which
    // one was pasted.
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b>"));
    mime->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(mime);
    // The text goes from "ab" to "ab ", then "ab plain", then "ab plai" after Backspace, and Home
    // with Delete leaves "b plai". The bold version would have ended as "b bol".
    QTest::keyClicks(&view, "ab");
    QTest::keyClick(&view, Qt::Key_Space);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.toPlainText(), "b plai");
    EXPECT_EQ(triggered, 0) << "the plain text was pasted, not the bold one";
}

// A chip's delete button, shown while pointed at, covered the last letter of its name.
TEST(TagsControlTest, AChipsDeleteButtonLeavesItsNameUncovered) {
    HVTagsControl tags;
    // At 160 pixels the second name cannot fit, so one chip is tested with its full name and one
    // with a shortened name.
    tags.resize(160, 60);
    tags.setTags({"work", "a name much longer than the control is wide"});
    for (std::size_t index : {0u, 1u}) {
        SCOPED_TRACE(index);
        QWidget* chip = tags.tokenView(index);
        ASSERT_NE(chip, nullptr);
        auto* name = chip->findChild<QLabel*>();
        // findChild() also finds hidden widgets, so the button can be measured without the pointer
        // being over the chip.
        auto* remove = chip->findChild<QToolButton*>();
        ASSERT_TRUE(name && remove);
        const int textWidth = name->fontMetrics().horizontalAdvance(name->text());
        // The label centres its text, so half of the spare width lies on each side. A label at x
        // 10 that is 60 wide with 40 of text has it from 20 to 60, and 10 + (60 + 40) / 2 gives
        // that right end. Text wider than its label would start left of it, which the second check
        // catches.
        const int textRight = name->x() + (name->width() + textWidth) / 2;
        EXPECT_LE(textRight, remove->x()) << name->text().toStdString();
        EXPECT_GE(name->x() + (name->width() - textWidth) / 2, 0);
        EXPECT_LE(remove->geometry().right(), chip->width() - 1) << "the button lies on the chip";
    }
}

} // namespace
