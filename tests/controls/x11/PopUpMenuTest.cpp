/*
 * Operates a pop-up view's list with mouse and keyboard input sent through the X server, then
 * checks which row was reported, which one is selected and whether the list closed. The fixture
 * puts the view into a host window, with one object serving as both data source and delegate, and
 * openWith brings the list up for each scenario. Two clocks are at work: the opening delay runs on
 * the fake scheduler, while input arrives in real time and has to be waited for.
 */
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpView.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "tests/controls/x11/XInput.h"
#include "tests/controls/x11/XServer.h"
#include "tests/support/FakeScheduler.h"

#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A person's pause between one step and the next.
constexpr int kPauseMs = 250;

// Answers as the timer screen does: a choice reloads the pop-up at once.
class ReloadingTasks : public ZKPopUpViewDataSource, public ZKPopUpViewDelegate {
  public:
    // Count and text both come from titles, so a test can swap in another list and have it take
    // effect at the next updateContent. An index outside the list is not handled here.
    qint64 numberElementsforPopUpView(ZKPopUpView*) override { return titles.size(); }
    QString popUpViewElementWithIndex(ZKPopUpView*, qint64 index) override { return titles.at(index); }
    bool enabledAddAction() override { return true; }
    bool enabledResetFiltersAction() override { return false; }
    void popUpViewDidSelectElementWithIndex(ZKPopUpView* view, qint64 index) override {
        chosen.push_back(index);
        // Reloads while the view is still inside its call to the delegate, so the view has to cope
        // with its content being replaced in the middle of reporting a choice.
        view->updateContent();
    }
    void popUpViewAddNewElementsWithTitle(ZKPopUpView*, const QString&) override {}
    void endEditingElementWithIndexNewTitle(qint64, const QString&) override {}
    void shouldAddNewElementPopUpViewCompletion(ZKPopUpView*, std::function<void(bool)> completion) override {
        completion(true);
    }

    QStringList titles{"Write report", "Review", "Plan"};
    std::vector<qint64> chosen;
};

class PopUpMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping leaves SetUp at once and the test body does not run, so view is never used
        // while it is still null.
        if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
        host.setGeometry(100, 100, 300, 80);
        view = new ZKPopUpView(&host);
        view->setGeometry(20, 20, 240, 30);
        view->setDataSource(&tasks);
        view->setDelegate(&tasks);
    }

    // Shows the host with the element selected and opens the list with a click, as a user does.
    ZKPopUpList& openWith(qint64 selected) {
        // The content is loaded before the selection is set, because the index refers to the
        // loaded elements: 5,000 means nothing until the long list is in.
        view->updateContent();
        view->setIndexOfSelectElement(selected);
        host.show();
        host.activateWindow();
        // EXPECT is used because an ASSERT returns without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        XInput::click(XInput::centreOf(view));
        // A single click opens the list 0.2 s later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }));
        // The time is advanced only once something is pending. Advancing before the click had
        // arrived would use up the 0.2 s before the delay had begun, and the list would stay
        // closed.
        scheduler.advance(0.2);
        ZKPopUpList& list = *view->dropList();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTest::qWait(kPauseMs);
        return list;
    }
    // Compares the whole record, so a choice reported twice fails as well. An empty expectation is
    // met at once if nothing was recorded, so it says something only after the list has closed.
    bool chose(std::vector<qint64> expected) {
        return QTest::qWaitFor([&] { return tasks.chosen == expected; });
    }

    // Members are destroyed in reverse order: the host goes first and takes its child view with
    // it, so the scheduler and the tasks outlive the view that uses them.
    FakeScheduler scheduler;
    ReloadingTasks tasks;
    QWidget host;
    ZKPopUpView* view = nullptr;
};

// Choosing a task from the timer screen's pop-up aborted a moment later: the choice rebuilt the
// menu from inside the chosen item's signal, deleting the menu that was still handling the click.
TEST_F(PopUpMenuTest, ChoosingFromTheListReloadsThePopUpAfterTheClick) {
    // The list is still asked for its visibility after the choice, so it has to survive its own
    // closing and the reload.
    ZKPopUpList& list = openWith(0);
    XInput::click(list.globalRowRect(1).center());
    ASSERT_TRUE(chose({1}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
    EXPECT_EQ(view->indexOfSelectElement(), 1);
    EXPECT_FALSE(view->isDrop());
}

TEST_F(PopUpMenuTest, ALongListIsPickedFromWithTheMouseAfterTheWheel) {
    tasks.titles.clear();
    for (int i = 0; i < 10'000; ++i) tasks.titles << "Task " + QString::number(i);
    ZKPopUpList& list = openWith(5'000);
    // A row out of sight has an empty rectangle, whose centre would be no use as a place for the
    // pointer.
    ASSERT_FALSE(list.globalRowRect(5'000).isEmpty()) << "the current task is in sight";

    // Three notches of the wheel down over the list, then a click on the row under the pointer.
    const QPoint over = list.globalRowRect(5'000).center();
    QScrollBar& scroll = *list.listView()->verticalScrollBar();
    const int before = scroll.value();
    XInput::xdotool({"mousemove", QString::number(over.x()), QString::number(over.y())});
    QTest::qWait(kPauseMs);
    // Button 5 is a wheel notch down in X.
    for (int notch = 0; notch < 3; ++notch) XInput::xdotool({"click", "5"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll.value() > before; }));
    // The wait above ends with the first movement; this pause lets the remaining notches take
    // effect before the row under the pointer is read.
    QTest::qWait(kPauseMs);
    const QListView& rows = *list.listView();
    // The pointer has stayed put while the rows moved up beneath it, so a later row than 5,000 is
    // expected there. If there were no row at that point, the result would be -1, and the next
    // check would stop the test.
    const int under = rows.indexAt(rows.viewport()->mapFromGlobal(over)).row();
    ASSERT_GT(under, 5'000);
    XInput::click(over);
    ASSERT_TRUE(chose({under}));
    EXPECT_EQ(view->indexOfSelectElement(), under);
}

TEST_F(PopUpMenuTest, ALongListIsPickedFromWithTheKeys) {
    tasks.titles.clear();
    for (int i = 0; i < 10'000; ++i) tasks.titles << "Task " + QString::number(i);
    struct Case {
        const char* name;
        qint64 selected;
        QStringList keys;
        std::vector<qint64> chosen;
    };
    // The keys start from the selected row: 5,000 and three times Down gives 5,003, and 9,999 and
    // one Up gives 9,998. Escape after Down has to report nothing, although the current row has
    // moved.
    const std::vector<Case> cases = {
        {"down three from the middle", 5'000, {"Down", "Down", "Down", "Return"}, {5'003}},
        {"up from the last task", 9'999, {"Up", "Return"}, {9'998}},
        {"escape closes without a choice", 7, {"Down", "Escape"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases, so a choice left over from the case before would
        // spoil the comparison.
        tasks.chosen.clear();
        ZKPopUpList& list = openWith(c.selected);
        for (const QString& key : c.keys) {
            XInput::xdotool({"key", key});
            QTest::qWait(kPauseMs);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
        EXPECT_TRUE(chose(c.chosen));
        // Escape leaves no expected choice, and back() must not be called on an empty vector.
        if (!c.chosen.empty()) {
            EXPECT_EQ(view->indexOfSelectElement(), c.chosen.back());
        }
    }
}

} // namespace
