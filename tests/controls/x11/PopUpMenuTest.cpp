#include "controls/ZKPopUpView.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "tests/controls/x11/XServer.h"
#include "tests/support/FakeScheduler.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void clickAt(QPoint global) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(global.x()),
                                 QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);
}

// Answers as the timer screen does: a choice reloads the pop-up at once.
class ReloadingTasks : public ZKPopUpViewDataSource, public ZKPopUpViewDelegate {
  public:
    qint64 numberElementsforPopUpView(ZKPopUpView*) override { return titles.size(); }
    QString popUpViewElementWithIndex(ZKPopUpView*, qint64 index) override { return titles.at(index); }
    bool enabledAddAction() override { return true; }
    bool enabledResetFiltersAction() override { return false; }
    void popUpViewDidSelectElementWithIndex(ZKPopUpView* view, qint64 index) override {
        chosen.push_back(index);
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

// Choosing a task from the timer screen's pop-up aborted a moment later: the choice rebuilt the
// menu from inside the chosen item's signal, deleting the menu that was still handling the click.
TEST(PopUpMenuTest, ChoosingFromTheListRebuildsItsMenuAfterTheClick) {
    if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
    FakeScheduler scheduler;
    ReloadingTasks tasks;
    QWidget host;
    host.setGeometry(100, 100, 300, 80);
    auto* view = new ZKPopUpView(&host);
    view->setGeometry(20, 20, 240, 30);
    view->setDataSource(&tasks);
    view->setDelegate(&tasks);
    view->updateContent();
    view->setIndexOfSelectElement(0);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    clickAt(view->mapToGlobal(view->rect().center()));
    // A single click opens the list 0.2 s later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }));
    scheduler.advance(0.2);
    QPointer<QMenu> menu = view->fileMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu && menu->isVisible(); }));
    clickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().at(1)).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tasks.chosen.empty(); }));
    QTest::qWait(100); // the old menu goes once its click is done
    EXPECT_EQ(tasks.chosen, std::vector<qint64>{1});
    EXPECT_EQ(view->indexOfSelectElement(), 1);
    EXPECT_TRUE(menu.isNull());
    EXPECT_NE(view->fileMenu(), nullptr);
}

} // namespace
