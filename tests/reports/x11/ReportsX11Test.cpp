#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpView.h"
#include "reports/KTGraphTypeControl.h"
#include "reports/KTLegendPartView.h"
#include "reports/KTLegendView.h"
#include "reports/KTTaskPomodoroList.h"
#include "tests/reports/ReportsWindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <optional>

namespace {

// The reports window on a real X server beside a window manager and a tray (started by the test's
// script on a 1280x800 screen), opened as the application opens it and driven by xdotool.
class ReportsX11Test : public ::testing::Test, public ReportsWindowFixture {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X11";
        // Work in October, the previous month.
        record(*write, at("2023-10-10 10:00:00"));
        record(*write, at("2023-10-11 10:00:00"));
        record(*read, at("2023-10-12 10:00:00"));
    }
    void TearDown() override {
        delete window.data();
        QTest::qWait(0); // lets deferred deletions run
    }

    // As the application opens it: a closed window deletes itself.
    KTReportsWindowController& open() {
        window = new KTReportsWindowController(*this, scheduler);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->raise();
        window->activateWindow();
        return *window;
    }

    static bool xdotool(const QStringList& arguments) {
        QProcess run;
        run.start(QStringLiteral("xdotool"), arguments);
        // The event loop runs meanwhile, so the application answers what xdotool does.
        return QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 20000) &&
               run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    }
    // Whether the X server has the window's inside where Qt thinks it is, and kept it there between
    // two looks: a loaded window manager may place the window late, and a click must go where the
    // server has it.
    static bool settled(QWidget& window) {
        QPoint last(-1, -1);
        return QTest::qWaitFor([&] {
            QProcess run;
            run.start(QStringLiteral("xwininfo"), {"-id", QString::number(window.winId())});
            if (!run.waitForFinished(5000)) return false;
            QPoint at;
            for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
                const QString value = line.section(u':', 1).trimmed();
                if (line.contains(QStringLiteral("Absolute upper-left X"))) at.setX(value.toInt());
                if (line.contains(QStringLiteral("Absolute upper-left Y"))) at.setY(value.toInt());
            }
            const bool still = at == last && at == window.mapToGlobal(QPoint(0, 0));
            last = at;
            return still;
        }, 20000);
    }
    // The window manager's frame around the window as X has it (_NET_FRAME_EXTENTS), once it is set.
    static std::optional<QMargins> frameExtents(QWidget& window) {
        std::optional<QMargins> extents;
        const bool set = QTest::qWaitFor([&] {
            QProcess run;
            run.start(QStringLiteral("xprop"), {"-id", QString::number(window.winId()), "_NET_FRAME_EXTENTS"});
            if (!run.waitForFinished(5000)) return false;
            const QStringList sides = QString::fromUtf8(run.readAllStandardOutput()).section(u'=', 1).split(u',');
            if (sides.size() != 4) return false;
            extents = QMargins(sides[0].trimmed().toInt(), sides[2].trimmed().toInt(), sides[1].trimmed().toInt(),
                               sides[3].trimmed().toInt());
            return true;
        }, 20000);
        return set ? extents : std::nullopt;
    }
    static bool clickAt(QPoint global) {
        return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
    }
    static bool clickOn(QWidget& widget, QPoint at) {
        return settled(*widget.window()) && clickAt(widget.mapToGlobal(at));
    }

    QPointer<KTReportsWindowController> window;
};

TEST_F(ReportsX11Test, ABarsTasksAPeriodChosenAndKeptAndThePiesLegend) {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(settled(*window));
    // The whole window, its title bar too, on the 800 px high screen.
    const std::optional<QMargins> extents = frameExtents(*window);
    ASSERT_TRUE(extents);
    EXPECT_GT(extents->top(), 0);
    const QRect frame = QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).marginsAdded(*extents);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();

    // Tuesday's bar: both tasks and the total.
    ASSERT_TRUE(clickOn(*window->barChartView(), barPoint(*window, 1).toPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->popover() && window->popover()->isVisible(); }));
    const KTTaskPomodoroList& list = *window->pomodoroList();
    ASSERT_EQ(list.tasksTable()->rowCount(), 2);
    EXPECT_EQ(list.tasksTable()->item(0, 0)->text(), QStringLiteral("Write"));
    EXPECT_EQ(list.tasksTable()->item(1, 0)->text(), QStringLiteral("<b>Read</b>"));
    EXPECT_EQ(list.counLabel()->text(), QStringLiteral("2"));
    QPointer<QWidget> popover = window->popover();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }));

    // "Previous month" from the period's list, which opens 0.2 s after the click.
    ZKPopUpView& period = *window->popUpView();
    ASSERT_TRUE(clickOn(period, period.rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }));
    scheduler.advance(0.2);
    ZKPopUpList& periods = *period.dropList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return periods.isVisible(); }));
    int previousMonth = -1;
    for (int row = 0; row < periods.model()->rowCount(); ++row)
        if (periods.model()->index(row).data().toString() == QStringLiteral("Previous month")) previousMonth = row;
    ASSERT_GE(previousMonth, 0);
    ASSERT_TRUE(clickAt(periods.globalRowRect(previousMonth).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return period.indexOfSelectElement() == 6; }));
    EXPECT_EQ(window->model().reportTimeInterval()->startTimeStamp(), at("2023-10-01 00:00:00"));

    // Closed through the window manager, then opened again: the choice is back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(xdotool({"key", "alt+F4"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->popUpView()->indexOfSelectElement(), 6);
    EXPECT_EQ(window->model().reportTimeInterval()->startTimeStamp(), at("2023-10-01 00:00:00"));

    // The pie's half of the switch: October's two tasks in the legend.
    KTGraphTypeControl& control = *window->control();
    ASSERT_TRUE(clickOn(control, QPoint(control.width() * 3 / 4, control.height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->legendView()->isVisible(); }));
    const auto entries = window->legendView()->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->partTitleField()->text(), QStringLiteral("Write"));
    EXPECT_EQ(entries[1]->partTitleField()->text(), QStringLiteral("<b>Read</b>"));
}

} // namespace
