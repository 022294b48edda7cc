/*
 * Drives the count editor through simulated keys and clicks and compares its field and detail list
 * with the task's stored intervals. The constructor records three intervals before it opens the
 * editor, so tests start from a count of 3. A typed count reaches the task on Return or when the
 * editor is destroyed; lowering it first raises an alert that the test must answer, while raising
 * it goes through at once. The detail list works on single intervals, oldest in row 0, and shares
 * its order with the task's own array.
 */
#include "controls/CalendarDateEdit.h"
#include "platform/desktop/Appearance.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "screens/KTEditePomodorosCount.h"
#include "screens/KTPomodorosView.h"
#include "tests/controls/CutText.h"
#include "tests/controls/PixelCount.h"
#include "tests/screens/logic/details/DetailsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The count editor of the fixture's task "A", which has three intervals that ended hours ago.
class CountEditorTest : public DetailsFixture {
  protected:
    CountEditorTest() {
        record("2024-05-06 08:00:00");
        record("2024-05-06 09:00:00");
        record("2024-05-06 10:00:00");
        editor = open();
    }
    std::unique_ptr<KTEditePomodorosCount> open() {
        // The editor receives the task's id and a lookup, not the task itself. The init-capture
        // copies the list member, so the lookup does not depend on the fixture's this pointer.
        auto made = std::make_unique<KTEditePomodorosCount>(
            task->ID(), [list = list](const std::string& id) { return list->taskByID(id); });
        // Shown right away because the tests ask isVisible() of child widgets, which is false
        // while their parent is hidden.
        made->view()->show();
        return made;
    }
    // Selecting everything first makes the keys replace the old count instead of adding to it.
    // Nothing is stored yet: the caller still has to press Return or close the editor. With an
    // empty string only the selection is left behind.
    void type(const QString& keys) {
        editor->countField()->selectAll();
        QTest::keyClicks(editor->countField(), keys);
    }

    // As a member of the derived class it is destroyed before anything inherited from
    // DetailsFixture, so whatever closing the editor does still finds the fixture's members alive.
    std::unique_ptr<KTEditePomodorosCount> editor;
};

// The field took four digits only, so 100000 typed became 1000, not the largest count.
TEST_F(CountEditorTest, ATypedCountIsStoredOnReturnAndALargerOneBecomesTheLargestCount) {
    EXPECT_EQ(editor->countField()->text(), "3");
    type("5");
    QTest::keyClick(editor->countField(), Qt::Key_Return);
    EXPECT_EQ(task->pomodoroesCount(), 5u);
    EXPECT_EQ(editor->countField()->text(), "5");

    // The letter is dropped and 12 is never committed; the next type() replaces it.
    type("12a");
    EXPECT_EQ(editor->countField()->text(), "12");
    type("100000");
    QTest::keyClick(editor->countField(), Qt::Key_Return);
    EXPECT_EQ(task->pomodoroesCount(), 9999u);
    EXPECT_EQ(editor->countField()->text(), "9999");
}

TEST_F(CountEditorTest, ClosingTheEditorStoresTheCountAfterAsking) {
    type("1");
    // Destroying the editor is what closes it here, so the alert is answered after the editor
    // itself is gone.
    editor.reset();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    // Going from 3 to 1 removes 2 intervals, and the question has to mention that number.
    EXPECT_NE(alerts.shown().back().message.find("2"), std::string::npos);
    alerts.answer(0);
    ASSERT_EQ(task->pomodoroesCount(), 1u);
    // The 08:00 interval is the one left, so lowering the count removes from the newest end.
    EXPECT_EQ(task->pomodoroAtIndex(0)->startTimeStamp(), at("2024-05-06 08:00:00"));
}

TEST_F(CountEditorTest, AnEmptiedFieldChangesNothing) {
    type("");
    // type("") has only selected the old text; Backspace deletes that selection and leaves the
    // field empty for Return.
    QTest::keyClick(editor->countField(), Qt::Key_Backspace);
    QTest::keyClick(editor->countField(), Qt::Key_Return);
    EXPECT_EQ(task->pomodoroesCount(), 3u);
    EXPECT_EQ(editor->countField()->text(), "3");
    EXPECT_EQ(alerts.shown().size(), 0u);
}

// Minus asked first, as the intervals tab does; here it deletes at once.
TEST_F(CountEditorTest, TheDetailListShowsTheOldestFirstAndItsMinusDeletesAtOnce) {
    // Taken before the list opens, to show that the pane grows to hold it.
    const int height = editor->view()->height();
    QTest::mouseClick(editor->datailButton(), Qt::LeftButton);
    ASSERT_TRUE(editor->isDatailShown());
    EXPECT_GT(editor->view()->height(), height);
    EXPECT_TRUE(editor->minusBtn()->isVisible());
    ASSERT_EQ(editor->datailView()->rowCount(), 3);
    EXPECT_EQ(editor->datailView()->selectionModel()->selectedRows().first().row(), 0);

    QTest::mouseClick(editor->minusBtn(), Qt::LeftButton);
    EXPECT_EQ(alerts.shown().size(), 0u);
    ASSERT_EQ(task->pomodoroesCount(), 2u);
    // Row 0 was the 08:00 interval. With it gone the 09:00 one moves up to index 0, and the
    // selection stays on that row.
    EXPECT_EQ(task->pomodoroAtIndex(0)->startTimeStamp(), at("2024-05-06 09:00:00"));
    EXPECT_EQ(editor->datailView()->rowCount(), 2);
    EXPECT_EQ(editor->datailView()->selectedRow(), 0u);

    // Rows are now 09:00 and 10:00. Deleting row 1 leaves no row at that index, so the selection
    // falls back to row 0.
    editor->datailView()->selectRowAtIndex(1);
    QTest::mouseClick(editor->minusBtn(), Qt::LeftButton);
    EXPECT_EQ(task->pomodoroesCount(), 1u);
    EXPECT_EQ(editor->datailView()->selectedRow(), 0u) << "the last row went: the new last one";

    editor->datailView()->clearSelection();
    QTest::mouseClick(editor->minusBtn(), Qt::LeftButton);
    EXPECT_EQ(task->pomodoroesCount(), 1u) << "nothing without a selection";
    // Plus needs no selection, unlike minus: the count goes from 1 to 2 with none set.
    QTest::mouseClick(editor->plusBtn(), Qt::LeftButton);
    EXPECT_EQ(task->pomodoroesCount(), 2u);
}

// The title was cut to "Completed interva" by the pane's fixed width.
TEST_F(CountEditorTest, TheTitleShowsWhole) {
    auto* title = editor->view()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->width(), title->sizeHint().width());
    EXPECT_EQ(textsCutOff(*editor->view()), std::vector<std::string>{});
    QTest::mouseClick(editor->datailButton(), Qt::LeftButton);
    EXPECT_GE(title->width(), title->sizeHint().width());
    EXPECT_EQ(textsCutOff(*editor->view()), std::vector<std::string>{}) << "nor in the detail list";
}

// The cell under an open start editor drew its text too, showing through the editor.
TEST_F(CountEditorTest, NoTextIsDrawnUnderAnOpenEditor) {
    QTest::mouseClick(editor->datailButton(), Qt::LeftButton);
    KTPomodorosView& table = *editor->datailView();
    // Measures how much of a row 0 cell is not background, by painting the table's viewport into
    // an image and counting pixels. It is called with the editor closed and open to compare the
    // same cell.
    const auto cellInk = [&](int column) {
        QImage cells(table.viewport()->size(), QImage::Format_ARGB32);
        cells.fill(Qt::white);
        // DrawChildren is left out of the flags, so the open editor, a child widget, is not
        // painted and only what the table draws beneath it is counted.
        table.viewport()->render(&cells, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // Inside the cell's edges, where a focus frame may run.
        const QRect cell = table.visualRect(table.model()->index(0, column));
        const QImage inside = cells.copy(cell.adjusted(3, 3, -3, -3));
        // The corner pixel serves as the background colour, which also works for a selected row.
        // Ink is the area minus the pixels close to that colour.
        return inside.width() * inside.height() - pixelsNear(inside, inside.pixelColor(0, 0), 24);
    };
    for (const auto column : {KTPomodorosView::StartColumn, KTPomodorosView::DurationColumn}) {
        SCOPED_TRACE(column);
        EXPECT_GT(cellInk(column), 20) << "text while no editor is open";
        table.startEditing(0, column);
        ASSERT_NE(table.editor(), nullptr);
        EXPECT_EQ(cellInk(column), 0);
        table.endEditing();
        EXPECT_GT(cellInk(column), 20);
    }
    // Opening and ending an editor without a change must not add or remove intervals.
    EXPECT_EQ(task->pomodoroesCount(), 3u);
}

// The list reloads on every task-list update; an open edit stays on the interval it began on.
TEST_F(CountEditorTest, AStartEditedInTheDetailListIsCheckedAndStoredOnItsInterval) {
    QTest::mouseClick(editor->datailButton(), Qt::LeftButton);
    KTPomodorosView& table = *editor->datailView();
    // Holds the interval itself, because its row number changes during the test.
    const auto eight = task->pomodoroAtIndex(0);
    const QPoint first = table.visualRect(table.model()->index(0, KTPomodorosView::StartColumn)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    auto* start = qobject_cast<CalendarDateEdit*>(table.editor());
    ASSERT_NE(start, nullptr);
    start->setDateValue(at("2024-05-06 07:30:00"));
    // A 06:00 interval sorts ahead of the edited one and pushes it from row 0 to row 1 while its
    // editor is open.
    record("2024-05-06 06:00:00");
    editor->reloadView();
    // The reload has to keep the same editor object, with its unsaved 07:30, and move it to the
    // interval's new row. Ending the edit then stores 07:30 on that interval and not on the new
    // row 0.
    ASSERT_EQ(table.editor(), start);
    EXPECT_EQ(start->geometry(), table.visualRect(table.model()->index(1, 0)));
    editor->endEditing();
    EXPECT_EQ(eight->startTimeStamp(), at("2024-05-06 07:30:00"));
    EXPECT_EQ(table.rowCount(), 4);

    table.startEditing(1, KTPomodorosView::StartColumn);
    // Starting at 08:50, the interval would run into the one that begins at 09:00, so the edit is
    // refused with an alert and 07:30 stays.
    static_cast<CalendarDateEdit*>(table.editor())->setDateValue(at("2024-05-06 08:50:00"));
    QTest::keyClick(table.editor(), Qt::Key_Return);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().back().message, "The interval intersects one of the other intervals");
    EXPECT_EQ(eight->startTimeStamp(), at("2024-05-06 07:30:00"));
}

// With the list shown each row read the task's intervals afresh: 9,999 took seconds. The list
// shows every interval after a change, oldest first.
TEST_F(CountEditorTest, TheShownListFollowsACountRaisedToTheLargestAndLowered) {
    QTest::mouseClick(editor->datailButton(), Qt::LeftButton);
    KTPomodorosView& table = *editor->datailView();
    // Compares the row count first, so that each row index read below has both a record and a
    // table item. The expected text is formatted from the stored start, so a row left over from an
    // earlier count shows up as a mismatch.
    const auto rowsMatch = [&] {
        const auto records = task->pomodorosArray();
        if (table.rowCount() != int(records.size())) return false;
        const Calendar& calendar = *Calendar::current();
        const DateFormatter starts(calendar, calendar.stylePattern(DateStyle::Short, DateStyle::Short));
        for (std::size_t row = 0; row < records.size(); ++row)
            if (table.item(int(row), KTPomodorosView::StartColumn)->text().toStdString() !=
                starts.format(records[row]->startTimeStamp()))
                return false;
        return true;
    };
    type("100000");
    QTest::keyClick(editor->countField(), Qt::Key_Return);
    ASSERT_EQ(task->pomodoroesCount(), 9999u);
    EXPECT_TRUE(rowsMatch());
    // Index 9998 is the last of the 9999 intervals, hence the newest.
    EXPECT_EQ(task->pomodoroAtIndex(9998)->startTimeStamp(), at("2024-05-06 11:35:00"))
        << "the newest ends now";

    type("2");
    QTest::keyClick(editor->countField(), Qt::Key_Return);
    // Lowering to 2 deletes intervals, so it waits for an answer; the raise to 9999 above did not.
    ASSERT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(0);
    ASSERT_EQ(task->pomodoroesCount(), 2u);
    EXPECT_TRUE(rowsMatch());
}

// The start column wrapped a start time onto a second line where the pane was too narrow for it:
// the pane takes its width from the widest start the format shows.
TEST_F(CountEditorTest, EveryStartTimeFitsOnOneLine) {
    // Month, day and hour all have two digits here, which gives a wide start text. The editor is
    // opened anew so that it is built with this interval already present.
    record("2023-12-28 22:58:00");
    editor = open();
    QTest::mouseClick(editor->datailButton(), Qt::LeftButton);
    KTPomodorosView& table = *editor->datailView();
    ASSERT_EQ(table.rowCount(), 4);
    // Qt's item views pad text on both sides by the focus frame margin plus one pixel. With a
    // margin of 2, for instance, that makes 2 * (2 + 1) = 6 pixels on top of the text's width.
    const int margins = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString start = table.item(row, KTPomodorosView::StartColumn)->text();
        EXPECT_LE(table.fontMetrics().horizontalAdvance(start) + margins,
                  table.columnWidth(KTPomodorosView::StartColumn))
            << start.toStdString();
    }
}

TEST_F(CountEditorTest, ATaskGoneShowsNothing) {
    task->deleteFromParent();
    // After the deletion the reload has no task to show, so the field goes blank instead of
    // keeping 3, and the pane is disabled.
    editor->reloadView();
    EXPECT_EQ(editor->countField()->text(), "");
    EXPECT_FALSE(editor->view()->isEnabled());
}

// The pane stayed near-white in the dark look while its title took the look's light label colour.
TEST_F(CountEditorTest, TheTitleIsReadableInEitherLook) {
    // The return to Light checks that no dark colours linger after a switch back, and it leaves
    // the shared Appearance instance in Light for tests that run later.
    for (const auto mode : {Appearance::Mode::Light, Appearance::Mode::Dark, Appearance::Mode::Light}) {
        SCOPED_TRACE(mode == Appearance::Mode::Dark ? "dark" : "light");
        Appearance::instance().setMode(mode);
        const QImage image = editor->view()->grab().toImage();
        // A pixel just inside the corner stands for the pane's background. Its lightness, from 0
        // to 255, must fall below 128 in the dark look only, and the title's contrast is measured
        // against it.
        const QColor back = image.pixelColor(1, 1);
        EXPECT_EQ(back.lightness() < 128, mode == Appearance::Mode::Dark);
        auto* title = editor->view()->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_GE(strongestContrast(image, title->geometry(), back), 4.5);
    }
}

} // namespace
