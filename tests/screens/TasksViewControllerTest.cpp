#include "controls/Tetherpane.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/PlainToolTip.h"
#include "screens/KTEditePomodorosCount.h"
#include "screens/KTTaskListDelegate.h"
#include "screens/KTTasksTableModel.h"
#include "tests/controls/GoldenImage.h"
#include "tests/screens/TaskListScreenFixture.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

class TasksViewControllerTest : public ::testing::Test, public TaskListScreenFixture {
  protected:
    void SetUp() override {
        screen->resize(320, 480);
        screen->show();
    }

    KTTasksTableView& table() { return *screen->tableView(); }
    // The open title editor (a closed one lingers hidden until deleted).
    QPlainTextEdit* editor() {
        for (auto* open : table().findChildren<QPlainTextEdit*>())
            if (!open->isHidden()) return open;
        return nullptr;
    }
    QPoint centreOf(int row) { return table().visualRect(table().model()->index(row, 0)).center(); }
    // QTest sends only the second press of a double click: the first one comes before.
    void doubleClickRow(int row) {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(row));
        QTest::mouseDClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(row));
    }
    void clickAt(QPoint point) {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    // Opens the editor on a row by double click and types `text` over the title.
    void typeIntoTitle(int row, const QString& text) {
        doubleClickRow(row);
        ASSERT_NE(editor(), nullptr);
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
    }
    // The row's drawing, as the delegate paints it.
    QImage rowImage(int row) {
        const QRect rect = table().visualRect(table().model()->index(row, 0));
        return table().viewport()->grab(rect).toImage();
    }
};

TEST_F(TasksViewControllerTest, ModelStaysConsistentThroughAddDeleteCompleteAndSearch) {
    addTask("Alpha");
    addTask("Beta");
    addTask("Gamma");
    screen->update();
    QAbstractItemModelTester tester(screen->tableModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(shownTitles(), "Alpha,Beta,Gamma");

    screen->addTaskButton()->click();
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    QTest::keyClicks(editor(), QStringLiteral("Delta"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(shownTitles(), "Delta,Alpha,Beta,Gamma");

    table().setCurrentIndex(indexOf("Beta"));
    screen->logic().deleteButtonPressed();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(0);
    EXPECT_EQ(shownTitles(), "Delta,Alpha,Gamma");

    table().setCurrentIndex(indexOf("Alpha"));
    table().setFocus();
    QTest::keyClick(&table(), Qt::Key_Space);
    EXPECT_EQ(shownTitles(), "Delta,Gamma");

    QTest::keyClicks(screen->searchField(), QStringLiteral("Gam"));
    scheduler.advance(0.3);
    EXPECT_EQ(shownTitles(), "Gamma");
    screen->searchField()->clear();
    screen->logic().searchTextChanged("");
    scheduler.advance(0.3);
    EXPECT_EQ(shownTitles(), "Delta,Gamma");

    // A field emptied before the typed text reached the search is not filled again by it.
    QTest::keyClicks(screen->searchField(), QStringLiteral("Gam"));
    screen->searchField()->clear();
    scheduler.advance(0.3);
    EXPECT_EQ(screen->searchField()->text(), "");
    EXPECT_EQ(shownTitles(), "Delta,Gamma");
}

// After the "Search string is too long." alert emptied the field, its clear button stayed: the
// field was emptied while it was still telling of the edit.
TEST_F(TasksViewControllerTest, ATooLongSearchEmptiesTheFieldAndHidesItsClearButton) {
    addTask("Alpha");
    screen->update();
    QLineEdit* field = screen->searchField();
    QTest::keyClicks(field, QString(101, 'a'));
    scheduler.advance(0.3);
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(alerts.pendingCount(), 1u); // a burst of keys is one search, one alert
    alerts.answer(0);
    QTest::qWait(400); // the button fades
    auto* clear = field->findChild<QToolButton*>();
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(!clear->isVisible() || clear->property("opacity").toReal() == 0.0);
    EXPECT_EQ(shownTitles(), "Alpha");
}

TEST_F(TasksViewControllerTest, ReturnEscapeAndTabEachEndEditingKeepingTheText) {
    const auto task = addTask("Draft");
    screen->update();
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}) {
        SCOPED_TRACE(key);
        const QString title = QStringLiteral("Title %1").arg(key);
        typeIntoTitle(rowOf(task->title()), title);
        QTest::keyClick(editor(), key);
        EXPECT_EQ(editor(), nullptr);
        EXPECT_FALSE(screen->logic().isEditing());
        EXPECT_EQ(task->title(), title.toStdString());
    }
}

TEST_F(TasksViewControllerTest, OtherRowHasNoCheckBoxAndNoRename) {
    showOther();
    addTask("Plain");
    screen->update();
    const int otherRow = rowOf("Other");
    ASSERT_GE(otherRow, 0);
    EXPECT_FALSE(screen->rowDelegate()->cellFor(table().model()->index(otherRow, 0), false).showsCheckBox());
    EXPECT_TRUE(screen->rowDelegate()->cellFor(indexOf("Plain"), false).showsCheckBox());
    EXPECT_FALSE(table().model()->flags(table().model()->index(otherRow, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table().model()->flags(indexOf("Plain")) & Qt::ItemIsEditable);
    doubleClickRow(otherRow);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_FALSE(screen->logic().isEditing());

    // A click where a check box would be completes nothing.
    const QRect rect = table().visualRect(table().model()->index(otherRow, 0));
    clickAt(KTTaskCell().checkBoxRect(rect).center());
    EXPECT_EQ(other()->completionState(), 0);
}

TEST_F(TasksViewControllerTest, MarkupInATitleShowsItsBracketsInRowAndToolTip) {
    addTask("<b>x</b>");
    addTask("x");
    screen->update();
    const QString tip = indexOf("<b>x</b>").data(Qt::ToolTipRole).toString();
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText().toStdString(), "<b>x</b>");

    // Drawn as text, the brackets take room that a bold "x" would not.
    const auto inkColumns = [&](int row) {
        const QImage image = rowImage(row);
        const QRect title = KTTaskCell().titleRect(image.rect());
        int columns = 0;
        for (int x = title.left(); x <= title.right(); ++x)
            for (int y = title.top(); y <= title.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 160) {
                    ++columns;
                    break;
                }
        return columns;
    };
    EXPECT_GT(inkColumns(rowOf("<b>x</b>")), 4 * inkColumns(rowOf("x")));
}

TEST_F(TasksViewControllerTest, ClickOnTheCountOpensTheEditorAndAnOutsideClickClosesItKeepingTheCount) {
    const auto task = addTask("Counted");
    screen->setCountPopoverContentFactory(
        KTEditePomodorosCount::factory([this](const std::string& id) { return list->taskByID(id); }));
    screen->update();
    const QRect rect = table().visualRect(indexOf("Counted"));
    clickAt(KTTaskCell().countRect(rect).center());
    ASSERT_NE(screen->countPopover(), nullptr);
    EXPECT_EQ(screen->countPopoverTaskId(), task->ID());

    // The popover follows the editor's height as its interval list opens.
    const int closedHeight = screen->countPopover()->height();
    auto* datailButton = screen->countPopover()->findChild<QToolButton*>();
    ASSERT_NE(datailButton, nullptr);
    QTest::mouseClick(datailButton, Qt::LeftButton);
    EXPECT_EQ(screen->countPopover()->height(), closedHeight + KTEditePomodorosCount::kDetailHeight + 30);

    // A count typed and not confirmed is stored when the popover closes.
    auto* countField = screen->countPopover()->findChild<QLineEdit*>();
    ASSERT_NE(countField, nullptr);
    countField->selectAll();
    QTest::keyClicks(countField, "2");
    QTest::mouseClick(screen->searchField(), Qt::LeftButton);
    EXPECT_EQ(screen->countPopover(), nullptr);
    EXPECT_EQ(task->pomodoroesCount(), 2u);
    EXPECT_FALSE(screen->logic().expandedRow().has_value());
}

// A press in a window of the popover's own that hangs outside its frame (the count field's context
// menu) closed the popover and deleted that menu in the middle of its click.
TEST_F(TasksViewControllerTest, APressInAWindowOfThePopoversOwnKeepsItOpen) {
    addTask("Counted");
    screen->setCountPopoverContentFactory(
        KTEditePomodorosCount::factory([this](const std::string& id) { return list->taskByID(id); }));
    screen->update();
    clickAt(KTTaskCell().countRect(table().visualRect(indexOf("Counted"))).center());
    ASSERT_NE(screen->countPopover(), nullptr);
    auto* countField = screen->countPopover()->findChild<QLineEdit*>();
    ASSERT_NE(countField, nullptr);
    QPointer<QMenu> menu = countField->createStandardContextMenu();
    menu->popup(screen->countPopover()->frameGeometry().bottomRight() + QPoint(40, 40));
    ASSERT_FALSE(screen->countPopover()->frameGeometry().contains(menu->geometry().center()));
    QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(screen->countPopover(), nullptr);
    EXPECT_FALSE(menu.isNull());
    QTest::mouseRelease(menu, Qt::LeftButton, {}, QPoint(5, 5));
    delete menu;
}

TEST_F(TasksViewControllerTest, GoldenScreenWithAnExpandedRowLightAndDark) {
    for (int i = 1; i <= 20; ++i)
        addTask(i == 3 ? "Plan the release notes and check every link in them twice"
                       : "Task " + std::to_string(i));
    screen->update();
    table().setCurrentIndex(table().model()->index(2, 0));
    EXPECT_EQ(screen->logic().expandedRow(), std::optional<std::size_t>(2));
    EXPECT_TRUE(matchesGolden(screen->grab().toImage(), "task-list-screen"));
    Appearance::instance().setMode(Appearance::Mode::Dark);
    EXPECT_TRUE(matchesGolden(screen->grab().toImage(), "task-list-screen-dark"));
    Appearance::instance().setMode(Appearance::Mode::Light);
}

TEST_F(TasksViewControllerTest, ToolTipsSayCtrlAndAreMadeOfPlainText) {
    EXPECT_EQ(screen->addTaskButton()->toolTip().toStdString(), "Add task (Ctrl+N)");
    EXPECT_EQ(screen->taskCardButton()->toolTip().toStdString(), "Task details (Shift+Ctrl+D)");
}

// Qt sets no selected state on a help event: the selected row's tip followed the hidden count, not
// the play button painted in its place.
TEST_F(TasksViewControllerTest, TheToolTipOverTheCountFollowsTheSelectionAsPainted) {
    addTask("Counted");
    addTask("Selected");
    screen->update();
    table().setCurrentIndex(indexOf("Selected"));
    const auto tipAtCount = [&](const char* title) {
        const QModelIndex index = indexOf(title);
        const QPoint at = KTTaskCell().countRect(table().visualRect(index)).center();
        QHelpEvent help(QEvent::ToolTip, at, table().viewport()->mapToGlobal(at));
        QApplication::sendEvent(table().viewport(), &help);
        return QToolTip::text();
    };
    const QModelIndex counted = indexOf("Counted");
    EXPECT_EQ(tipAtCount("Counted"),
              plainToolTip(screen->rowDelegate()->cellFor(counted, false).countText()));
    EXPECT_EQ(tipAtCount("Selected"), indexOf("Selected").data(Qt::ToolTipRole).toString());
}

// A window resize while a title was typed reloaded the rows 0.05 s later: the model reset dropped
// the editor with its text, and the screen stayed in editing mode (no reload, no segment change).
// A bar button that took the focus from a click kept Space from the list's done/not-done command.
TEST_F(TasksViewControllerTest, APressOnABarButtonLeavesTheFocusWithTheList) {
    table().setFocus();
    ASSERT_EQ(screen->window()->focusWidget(), &table());
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || table().isAncestorOf(button)) continue;
        SCOPED_TRACE(button->metaObject()->className());
        QTest::mousePress(button, Qt::LeftButton);
        // Released off the button: nothing is pressed.
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        EXPECT_EQ(screen->window()->focusWidget(), &table());
    }
}

TEST_F(TasksViewControllerTest, AResizeWhileTypingKeepsTheEditorAndItsText) {
    const auto task = addTask("Draft");
    screen->update();
    table().setCurrentIndex(indexOf("Draft"));
    typeIntoTitle(rowOf("Draft"), QStringLiteral("Typed"));
    screen->resize(360, 480);
    scheduler.advance(0.1);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(task->title(), "Typed");
    EXPECT_FALSE(screen->logic().isEditing());
}

// The table closes a focused title editor as it goes, after the screen's own part is already gone:
// that close must not reach the screen (undefined behaviour).
TEST_F(TasksViewControllerTest, TheScreenGoesWithATitleBeingTyped) {
    addTask("Draft");
    screen->update();
    typeIntoTitle(rowOf("Draft"), QStringLiteral("Typed"));
    ASSERT_NE(editor(), nullptr);
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    editor()->setFocus();
    ASSERT_TRUE(editor()->hasFocus()); // the fixture then lets the screen go
}

} // namespace
