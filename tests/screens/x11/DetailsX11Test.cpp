#include "controls/HVTextField.h"
#include "controls/Tetherpane.h"
#include "screens/CommentsViewController.h"
#include "screens/HVCustomCell.h"
#include "screens/HVDatailCells.h"
#include "screens/HVDatailTextView.h"
#include "screens/HVTagsControl.h"
#include "screens/KTTaskSettingsViewController.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "tests/screens/logic/details/DetailsFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>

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

    template <class Cell>
    Cell& cell(const char* key) {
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
        }))
            << "stuck after " << (visited.empty() ? std::string("the title") : visited.back()) << " in "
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return title.toPlainText() == typed; }, 5000)) << title.toPlainText().toStdString();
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return task->cachedVisibleTagsArray() == std::vector<std::string>{"work"}; }));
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

} // namespace
