#include "reports/KTReportsWindowController.h"

#include "controls/Brisktoggle.h"
#include "controls/GUBackView.h"
#include "controls/GUDatePickerController.h"
#include "controls/ZKDatePicker.h"
#include "controls/ZKDatePickerDelegate.h"
#include "controls/ZKDatePickerView.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpTitleField.h"
#include "controls/ZKPopUpView.h"
#include "model/ZKTreeItemChanges.h"
#include "platform/desktop/Appearance.h"
#include "platform/foundation/UserDefaults.h"
#include "reports/KTBarChartView.h"
#include "reports/KTGraphTypeControl.h"
#include "reports/KTLegendView.h"
#include "reports/KTPieChartView.h"
#include "reports/KTTaskPomodoroList.h"
#include "reports/KTTaskPomodoroListDataSource.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tests/controls/GoldenImage.h"
#include "tests/reports/ReportsWindowFixture.h"
#include "timer/KTPomodoro.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ReportsWindowTest : public ::testing::Test, public ReportsWindowFixture {
  protected:
    std::unique_ptr<KTReportsWindowController> open() {
        auto window = std::make_unique<KTReportsWindowController>(*this, scheduler);
        window->resize(900, 700);
        window->show();
        return window;
    }
    static void choose(ZKPopUpView* popUp, qint64 index) {
        popUp->setIndexOfSelectElement(index);
        popUp->delegate()->popUpViewDidSelectElementWithIndex(popUp, index);
    }
    static void mouse(QWidget& view, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, view.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    static void drag(QWidget& view, QPointF from, QPointF to) {
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // The window's look at the model, and the rebuild it posts.
    void look(KTReportsWindowController& window) {
        window.updateFromModel();
        scheduler.runPending();
    }
    static void clickBar(KTReportsWindowController& window, std::size_t index) {
        KTBarChartView& bars = *window.barChartView();
        const QPointF point = barPoint(window, index);
        mouse(bars, QEvent::MouseButtonPress, point, Qt::LeftButton);
        mouse(bars, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
};

TEST_F(ReportsWindowTest, ANewWindowShowsThisWeekInIntervalsForAllTasks) {
    auto window = open();
    EXPECT_EQ(window->popUpView()->indexOfSelectElement(), 3);
    EXPECT_EQ(window->tasksPopUpView()->indexOfSelectElement(), 0);
    EXPECT_TRUE(window->model().reportInIntervals());
    EXPECT_EQ(window->statistics(), (QStringList{"3", "0", "01:49", "0", "0%"}));
    EXPECT_EQ(window->reportsSettingsView()->height(), KTReportsWindowController::kDetailsHeightAllTasks);
    EXPECT_TRUE(window->segContainer()->isVisible());
    EXPECT_TRUE(window->tagsFilterBackView()->isVisible());
}

TEST_F(ReportsWindowTest, ChoosingATaskHidesTheSwitchAndFilterForcesBarsAndShrinksTheSettings) {
    auto window = open();
    window->control()->selectTab(1, true);
    EXPECT_TRUE(window->pieChartView()->isVisible());
    choose(window->tasksPopUpView(), 1);
    EXPECT_EQ(window->model().type(), 0);
    EXPECT_TRUE(window->barChartView()->isVisible());
    EXPECT_FALSE(window->segContainer()->isVisible());
    EXPECT_FALSE(window->tagsFilterBackView()->isVisible());
    EXPECT_EQ(window->reportsSettingsView()->height(), KTReportsWindowController::kDetailsHeightOneTask);
    choose(window->tasksPopUpView(), 0);
    EXPECT_TRUE(window->segContainer()->isVisible());
    EXPECT_EQ(window->control()->tab(), 0);
    EXPECT_EQ(window->reportsSettingsView()->height(), KTReportsWindowController::kDetailsHeightAllTasks);
}

TEST_F(ReportsWindowTest, ChoicesAreStoredAndComeBackInANewWindow) {
    const double weekStart = at("2023-11-13 00:00:00");
    struct Case {
        const char* name;
        std::function<void(KTReportsWindowController&)> choose;
        std::function<void(KTReportsWindowController&)> expect;
    };
    const std::vector<Case> cases = {
        {"a preset period, without ends",
         [](auto& w) { choose(w.popUpView(), 6); },
         [](auto& w) {
             EXPECT_EQ(w.popUpView()->indexOfSelectElement(), 6);
             EXPECT_TRUE(defaults().objectForKey("reports_period_start").isNone());
             EXPECT_EQ(w.model().reportTimeInterval()->startTimeStamp(), at("2023-10-01 00:00:00"));
         }},
        {"a custom start stores both ends",
         [&](auto& w) { w.startDateView()->delegate()->datePickerViewChangeToDate(w.startDateView(), weekStart - 86400 * 3 + 5000); },
         [&](auto& w) {
             EXPECT_EQ(w.popUpView()->indexOfSelectElement(), 0);
             EXPECT_EQ(defaults().doubleForKey("reports_period_start"), at("2023-11-10 00:00:00"));
             EXPECT_EQ(w.model().reportTimeInterval()->startTimeStamp(), at("2023-11-10 00:00:00"));
             EXPECT_EQ(defaults().doubleForKey("reports_period_end"), w.model().reportTimeInterval()->endTimeStamp());
         }},
        {"a task",
         [](auto& w) { choose(w.tasksPopUpView(), 2); },
         [&](auto& w) {
             EXPECT_EQ(defaults().stringForKey("reports_task"), read->ID());
             EXPECT_EQ(w.tasksPopUpView()->indexOfSelectElement(), 2);
             EXPECT_EQ(w.model().selectedTaskID(), read->ID());
         }},
        {"hours",
         [](auto& w) {
             w.intervalsHoursSwitch()->setState(1);
             emit w.intervalsHoursSwitch()->clicked();
         },
         [](auto& w) {
             EXPECT_FALSE(defaults().boolForKey("reports_units_intervals"));
             EXPECT_EQ(w.intervalsHoursSwitch()->state(), 1);
             EXPECT_FALSE(w.model().reportInIntervals());
         }},
        {"the pie, which is never stored",
         [](auto& w) { w.control()->selectTab(1, true); },
         [](auto& w) {
             EXPECT_EQ(w.model().type(), 0);
             EXPECT_EQ(w.control()->tab(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : kKeys) defaults().removeObjectForKey(key);
        auto first = open();
        c.choose(*first);
        first.reset();
        auto again = open();
        c.expect(*again);
    }
}

// Every period the date fields let the user make comes back, also where "All data" widened them.
TEST_F(ReportsWindowTest, EveryPeriodTheDateFieldsMakeComesBack) {
    const auto pick = [](ZKDatePickerView* field, double date) {
        field->delegate()->datePickerViewChangeToDate(field, date);
    };
    const auto pickShown = [&](ZKDatePickerView* field) { pick(field, field->datePicker()->dateValue()); };
    struct Case {
        const char* name;
        std::function<void()> data;
        std::function<void(KTReportsWindowController&)> make;
    };
    const std::vector<Case> cases = {
        {"one day", [] {},
         [&](auto& w) {
             pick(w.startDateView(), at("2023-11-10 12:00:00"));
             pick(w.endDateView(), at("2023-11-10 12:00:00"));
         }},
        {"the earliest and latest days offered", [] {},
         [&](auto& w) {
             pick(w.startDateView(), at("2018-11-14 23:30:00"));
             pick(w.endDateView(), at("2028-11-14 12:00:00"));
         }},
        {"all data up to the latest possible time, then its last day",
         [&] { record(*write, KTPomodoro::kLatestPossibleTime); },
         [&](auto& w) {
             choose(w.popUpView(), 8);
             pickShown(w.endDateView());
         }},
        {"all data back to a completion in 1970's first hour, then its first day",
         [&] {
             read->setCompletionState(3);
             read->setValueForKey(1000.0, "completionTime");
         },
         [&](auto& w) {
             choose(w.popUpView(), 8);
             pickShown(w.startDateView());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : kKeys)
            defaults().removeObjectForKey(key);
        c.data();
        auto first = open();
        c.make(*first);
        const double start = first->model().reportTimeInterval()->startTimeStamp();
        const double end = first->model().reportTimeInterval()->endTimeStamp();
        first.reset();
        auto again = open();
        EXPECT_EQ(again->popUpView()->indexOfSelectElement(), 0);
        EXPECT_EQ(again->model().reportTimeInterval()->startTimeStamp(), start);
        EXPECT_EQ(again->model().reportTimeInterval()->endTimeStamp(), end);
    }
}

TEST_F(ReportsWindowTest, AStoredChoiceThatNoLongerHoldsFallsBack) {
    const auto storePeriod = [](double start, double end) {
        defaults().setIntegerForKey(0, "reports_period_idx");
        defaults().setDoubleForKey(start, "reports_period_start");
        defaults().setDoubleForKey(end, "reports_period_end");
    };
    struct Case {
        const char* name;
        std::function<void()> store;
        qint64 taskIndex, periodIndex;
    };
    const std::vector<Case> cases = {
        {"a gone task", [] { defaults().setObjectForKey(Value(std::string("gone")), "reports_task"); }, 0, 3},
        {"a custom period with one end",
         [] {
             defaults().setIntegerForKey(0, "reports_period_idx");
             defaults().setDoubleForKey(1000, "reports_period_start");
         },
         0, 0},
        {"a custom period reaching ages past what can be recorded", [&] { storePeriod(1000, 253402300800); }, 0, 0},
        {"a custom period ending before it starts", [&] { storePeriod(2e9, 1e9); }, 0, 0},
        {"a custom period of no number", [&] { storePeriod(std::nan(""), 2e9); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : kKeys) defaults().removeObjectForKey(key);
        c.store();
        auto window = open();
        EXPECT_EQ(window->tasksPopUpView()->indexOfSelectElement(), c.taskIndex);
        EXPECT_EQ(window->popUpView()->indexOfSelectElement(), c.periodIndex);
        // This week's span in either case.
        EXPECT_EQ(window->model().reportTimeInterval()->startTimeStamp(), at("2023-11-13 00:00:00"));
    }
}

TEST_F(ReportsWindowTest, TheHelpShowsAfterItsDelayAndNotWhenThePointerLeftSooner) {
    auto window = open();
    QPushButton* help = window->estimationErrorHelpButton();
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(help, &enter);
    scheduler.advance(0.5);
    QApplication::sendEvent(help, &leave);
    scheduler.advance(2);
    EXPECT_EQ(window->helpPopover(), nullptr);

    QApplication::sendEvent(help, &enter);
    scheduler.advance(0.79);
    EXPECT_EQ(window->helpPopover(), nullptr);
    scheduler.advance(0.02);
    ASSERT_NE(window->helpPopover(), nullptr);
    EXPECT_TRUE(window->helpPopover()->isVisible());
}

TEST_F(ReportsWindowTest, TheHelpDueAfterTheWindowWentShowsNothing) {
    auto window = open();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window->estimationErrorHelpButton(), &enter);
    window.reset();
    scheduler.advance(1);
}

TEST_F(ReportsWindowTest, ClickingABarListsItsTasksAndTotal) {
    auto window = open();
    clickBar(*window, 1); // Tuesday
    ASSERT_NE(window->pomodoroList(), nullptr);
    const KTTaskPomodoroList& list = *window->pomodoroList();
    ASSERT_EQ(list.tasksTable()->rowCount(), 2);
    EXPECT_EQ(list.tasksTable()->item(0, 0)->text() + list.tasksTable()->item(1, 0)->text(),
              QStringLiteral("Write<b>Read</b>"));
    EXPECT_EQ(list.counLabel()->text(), QStringLiteral("2"));
    EXPECT_TRUE(matchesGolden(window->popover()->grab().toImage(), QStringLiteral("report-detail-list")));
}

// The bar list looked each task's title up among the translations: a task named like one of
// their keys showed that translation instead.
TEST_F(ReportsWindowTest, TheBarListShowsTitlesAsTheTasksHaveThem) {
    const auto named = addTask("System Preferences");
    record(*named, at("2023-11-14 13:00:00"));
    auto window = open();
    clickBar(*window, 1); // Tuesday
    ASSERT_NE(window->pomodoroList(), nullptr);
    const QTableWidget& rows = *window->pomodoroList()->tasksTable();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.item(2, 0)->text(), QStringLiteral("System Preferences"));
}

// The popovers went wherever their anchor put them, past the screen's right or bottom edge.
TEST_F(ReportsWindowTest, PopoversStayInsideTheScreensFreeArea) {
    auto window = open();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Moves the window so that its point `at` lies 5 px inside the screen's bottom right corner.
    const auto bringToTheCorner = [&](QPoint at) {
        const QPoint place = area.bottomRight() - QPoint(5, 5) - at;
        window->move(place);
        return QTest::qWaitFor([&] { return window->pos() == place; });
    };

    QPushButton* help = window->estimationErrorHelpButton();
    ASSERT_TRUE(bringToTheCorner(help->mapTo(window.get(), help->rect().center())));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(help, &enter);
    scheduler.advance(1);
    ASSERT_NE(window->helpPopover(), nullptr);
    EXPECT_TRUE(area.contains(window->helpPopover()->frameGeometry())) << window->helpPopover()->x();

    ASSERT_TRUE(bringToTheCorner(window->barChartView()->mapTo(window.get(), barPoint(*window, 1).toPoint())));
    clickBar(*window, 1);
    ASSERT_NE(window->popover(), nullptr);
    EXPECT_TRUE(area.contains(window->popover()->frameGeometry())) << window->popover()->x();
}

TEST_F(ReportsWindowTest, UpdateRebuildsOnlyWhenRecordsOrTheGoalChanged) {
    auto window = open();
    window->control()->selectTab(1, true);
    // Each rebuild makes new legend entries.
    const auto built = window->legendView()->entries();
    ASSERT_EQ(built.size(), 2u);
    for (int tick = 0; tick < 100; ++tick) {
        scheduler.advance(0.5);
        look(*window);
    }
    EXPECT_EQ(window->legendView()->entries(), built);

    // In turns of the loop to come, so that no turn holds it all.
    record(*write, at("2023-11-14 20:00:00"));
    window->updateFromModel();
    EXPECT_EQ(window->statistics().first(), QStringLiteral("3"));
    EXPECT_EQ(window->legendView()->entries(), built);
    scheduler.runPending();
    EXPECT_EQ(window->statistics().first(), QStringLiteral("4"));
    EXPECT_NE(window->legendView()->entries(), built);

    // A refresh before those turns leaves nothing for them.
    record(*write, at("2023-11-14 21:00:00"));
    window->updateFromModel();
    window->control()->selectTab(0, true);
    window->control()->selectTab(1, true);
    const auto refreshed = window->legendView()->entries();
    scheduler.runPending();
    EXPECT_EQ(window->legendView()->entries(), refreshed);

    const auto rebuilt = window->legendView()->entries();
    settings->setPomodorosPerDay(4);
    look(*window);
    EXPECT_NE(window->legendView()->entries(), rebuilt);
}

// Every change of a task rebuilt the report, also of values it never reads: at design scale each
// edit of a task's flag or note held the main thread for a tenth of a second or more.
TEST_F(ReportsWindowTest, UpdateRebuildsNothingForATaskValueTheReportDoesNotRead) {
    auto window = open();
    window->control()->selectTab(1, true);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
    };
    const std::vector<Case> cases = {
        {"important", [&] { write->setIsImportant(true); }, false},
        {"urgent", [&] { write->setIsUrgent(true); }, false},
        {"the note", [&] { write->setNote(std::string("Chapter two")); }, false},
        {"the title", [&] { write->setTitle(std::string("Write more")); }, true},
        {"the estimate", [&] { write->setExpectedIntervals(4); }, true},
        {"a tag", [&] { write->addTag("home"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto built = window->legendView()->entries();
        c.change();
        look(*window);
        EXPECT_EQ(window->legendView()->entries() != built, c.rebuilds);
    }
}

TEST_F(ReportsWindowTest, APresetPeriodFollowsTheClockWhileTheWindowIsOpen) {
    // The open window kept the span it took when the period was chosen: "This year" ended at that
    // moment, so work completed since was left out, and "Today" stayed on yesterday after midnight.
    struct Case {
        const char* name;
        qint64 period;
        double advance;   // seconds the clock moves on with the window open
        QString figure;   // completed work intervals after one more, a minute long, done just now
        QDate start, end; // what the date fields show then
    };
    const std::vector<Case> cases = {
        {"this year", 7, 120, "4", QDate(2023, 1, 1), QDate(2023, 11, 14)},
        {"today, past midnight", 1, 3600, "1", QDate(2023, 11, 15), QDate(2023, 11, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open();
        choose(window->popUpView(), c.period);
        scheduler.advance(c.advance);
        look(*window);
        record(*write, scheduler.now() - 60, 60);
        look(*window);
        EXPECT_EQ(window->statistics().first(), c.figure);
        EXPECT_EQ(window->startDateView()->datePicker()->date(), c.start);
        EXPECT_EQ(window->endDateView()->datePicker()->date(), c.end);
        list->pomodorosContainer()->deleteChild(list->pomodorosContainer()->totalLastObject().get());
    }

    // A custom period stays as the user set it.
    auto window = open();
    const auto pick = [](ZKDatePickerView* field, const char* date) {
        field->delegate()->datePickerViewChangeToDate(field, at(date));
    };
    pick(window->startDateView(), "2023-11-13 12:00:00");
    pick(window->endDateView(), "2023-11-14 12:00:00");
    const double start = window->model().reportTimeInterval()->startTimeStamp();
    const double end = window->model().reportTimeInterval()->endTimeStamp();
    scheduler.advance(86400 * 2);
    look(*window);
    EXPECT_EQ(window->popUpView()->indexOfSelectElement(), 0);
    EXPECT_EQ(window->model().reportTimeInterval()->startTimeStamp(), start);
    EXPECT_EQ(window->model().reportTimeInterval()->endTimeStamp(), end);
}

// A period made "Custom" from one that runs to now ("This year", "All data") kept the moment of the
// last refresh as its end: work started later that day was left out, and that cut span was stored.
TEST_F(ReportsWindowTest, ACustomPeriodMadeFromOneRunningToNowEndsWithTheDayItsEndFieldShows) {
    const auto pick = [](ZKDatePickerView* field, const char* date) {
        field->delegate()->datePickerViewChangeToDate(field, at(date));
    };
    struct Entry {
        const char* name;
        std::function<void(KTReportsWindowController&)> make;
    };
    const std::vector<Entry> entries = {
        {"custom chosen", [](auto& w) { choose(w.popUpView(), 0); }},
        {"start field", [&](auto& w) { pick(w.startDateView(), "2023-11-01 12:00:00"); }},
        {"end field", [&](auto& w) { pick(w.endDateView(), "2023-11-14 12:00:00"); }},
    };
    const double nextMidnight = at("2023-11-15 00:00:00");
    for (const qint64 preset : {7, 8})
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(entry.name) + " from preset " + std::to_string(preset));
            for (const char* key : kKeys) defaults().removeObjectForKey(key);
            auto window = open();
            choose(window->popUpView(), preset);
            entry.make(*window);
            ASSERT_EQ(window->popUpView()->indexOfSelectElement(), 0);
            EXPECT_EQ(window->model().reportTimeInterval()->endTimeStamp(), nextMidnight);
            EXPECT_EQ(defaults().doubleForKey("reports_period_end"), nextMidnight);
            EXPECT_EQ(window->endDateView()->datePicker()->date(), QDate(2023, 11, 14));

            // Work started after the period was made, that same day.
            scheduler.advance(120);
            record(*write, scheduler.now() - 60, 60);
            look(*window);
            EXPECT_EQ(window->statistics().first(), QStringLiteral("4"));
            EXPECT_EQ(open()->statistics().first(), QStringLiteral("4")) << "as stored";
            list->pomodorosContainer()->deleteChild(list->pomodorosContainer()->totalLastObject().get());
        }
}

// The window's refresh just after midnight took "This year" as it was in the day's first second: a
// period ending then was measured as one without its new day, so the end field showed the day
// before (on 1 January, the last of the year before its start) and the bars kept a step too short
// for the day (32 day bars on 1 February, 53 week bars on 31 December), until the next record.
// What a window shows of its period: the date fields, the bars' step and number, the figures.
struct ShownPeriod {
    QDate start, end;
    std::int64_t step;
    long bars;
    QStringList figures;
    bool operator==(const ShownPeriod&) const = default;
    friend void PrintTo(const ShownPeriod& s, std::ostream* out) {
        *out << s.start.toString(Qt::ISODate).toStdString() << " - " << s.end.toString(Qt::ISODate).toStdString()
             << ", step " << s.step << ", " << s.bars << " bars, " << s.figures.join(' ').toStdString();
    }
};

TEST_F(ReportsWindowTest, AWindowOpenAcrossMidnightShowsWhatANewWindowShows) {
    using Shown = ShownPeriod;
    const auto shown = [](KTReportsWindowController& w) {
        return Shown{w.startDateView()->datePicker()->date(), w.endDateView()->datePicker()->date(),
                     w.model().stepType(), long(w.model().barObjects().size() - KTReportData::emptyBarCount),
                     w.statistics()};
    };
    struct Case {
        const char* name;
        qint64 period;
        const char* midnight; // in the clock's order
        double firstLook;     // seconds after midnight: the look at midnight itself, or a moment later
        Shown expected;
    };
    const std::vector<Case> cases = {
        {"this year into February", 7, "2024-02-01 00:00:00", 0.25, {{2024, 1, 1}, {2024, 2, 1}, 1, 5, {}}},
        {"this year into its last day", 7, "2024-12-31 00:00:00", 0, {{2024, 1, 1}, {2024, 12, 31}, 2, 12, {}}},
        {"this year into the next", 7, "2025-01-01 00:00:00", 0.25, {{2025, 1, 1}, {2025, 1, 1}, 0, 1, {}}},
        {"all data into the next year", 8, "2026-01-01 00:00:00", 0, {{2023, 11, 13}, {2026, 1, 1}, 2, 27, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : kKeys) defaults().removeObjectForKey(key);
        const double midnight = at(c.midnight);
        scheduler.advance(midnight + c.firstLook - 1.5 - scheduler.now());
        record(*write, midnight - 3600);
        auto window = open();
        choose(window->popUpView(), c.period);
        // The app's half-second look, into the new day's first seconds.
        for (int tick = 0; tick < 12; ++tick) {
            scheduler.advance(0.5);
            look(*window);
        }
        const Shown fresh = shown(*open());
        EXPECT_EQ(shown(*window), fresh);
        Shown expected = c.expected;
        expected.figures = fresh.figures;
        EXPECT_EQ(fresh, expected);
    }
}

// The list of a clicked bar that runs to now ("This year", "All data") kept the bar's span as it was
// clicked: work started since showed in the bar and not in its list.
TEST_F(ReportsWindowTest, AnOpenBarListFollowsABarRunningToNow) {
    for (const qint64 period : {7, 8}) {
        SCOPED_TRACE(period);
        auto window = open();
        choose(window->popUpView(), period);
        // The last bar, the one running to now, dragged into sight.
        const auto last = std::size_t(window->model().numberOfIntervalsInSelectedPeriod() - 1);
        KTBarChartView& bars = *window->barChartView();
        while (barPoint(*window, last).x() > bars.width() - 40) drag(bars, {600, 100}, {100, 100});
        clickBar(*window, last);
        ASSERT_NE(window->pomodoroList(), nullptr);
        const int before = window->pomodoroList()->counLabel()->text().toInt();
        ASSERT_GT(before, 0);

        scheduler.advance(120);
        record(*write, scheduler.now() - 60, 60);
        look(*window);
        EXPECT_EQ(window->pomodoroList()->counLabel()->text().toInt(), before + 1);
        const QTableWidget& rows = *window->pomodoroList()->tasksTable();
        int sum = 0;
        for (int row = 0; row < rows.rowCount(); ++row) sum += rows.item(row, 1)->text().toInt();
        EXPECT_EQ(sum, before + 1) << "the rows add up to the total";
        window->popover()->close();
        list->pomodorosContainer()->deleteChild(list->pomodorosContainer()->totalLastObject().get());
    }
}

// The open list of a bar the period has moved past (the clock took "Today" to the next day, "This
// year" to the next year) kept listing that bar's work beside a chart without it: the list is of no
// bar of the chart, as the list of a bar past the period.
TEST_F(ReportsWindowTest, AnOpenBarListOfABarThePeriodMovedPastListsNothing) {
    struct Case {
        const char* name;
        qint64 period;
        const char* before; // the clock as the bar is clicked, in the clock's order
        const char* after;
    };
    const std::vector<Case> cases = {
        {"today into the next day", 1, "2023-11-14 23:58:00", "2023-11-15 00:02:00"},
        {"this year into the next", 7, "2023-12-31 23:58:00", "2024-01-01 00:02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheduler.advance(at(c.before) - scheduler.now());
        record(*write, scheduler.now() - 1800);
        auto window = open();
        choose(window->popUpView(), c.period);
        const auto last = std::size_t(window->model().numberOfIntervalsInSelectedPeriod() - 1);
        KTBarChartView& bars = *window->barChartView();
        while (barPoint(*window, last).x() > bars.width() - 40) drag(bars, {600, 100}, {100, 100});
        clickBar(*window, last);
        ASSERT_NE(window->pomodoroList(), nullptr);
        ASSERT_NE(window->pomodoroList()->counLabel()->text(), QStringLiteral("0"));

        scheduler.advance(at(c.after) - scheduler.now());
        look(*window);
        ASSERT_EQ(window->statistics().first(), QStringLiteral("0"));
        EXPECT_EQ(window->pomodoroList()->counLabel()->text(), QStringLiteral("0"));
        EXPECT_EQ(window->pomodoroList()->tasksTable()->rowCount(), 0);
        window->popover()->close();
    }
}

// The chart dragged along the bars of a step kept its place in bars when midnight gave the period
// other bars: on 31 December, dragged to the year's last weeks, it showed only empty bars past the
// twelve months. Other bars start where a new window starts; the same bars stay where dragged.
TEST_F(ReportsWindowTest, AChartDraggedAcrossMidnightStaysOnlyOverTheSameBars) {
    struct Case {
        const char* name;
        const char* midnight;
        bool sameBars;
    };
    const std::vector<Case> cases = {
        {"weeks become months", "2024-12-31 00:00:00", false},
        {"months stay", "2024-07-11 00:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheduler.advance(at(c.midnight) - 60 - scheduler.now());
        auto window = open();
        choose(window->popUpView(), 7);
        KTBarChartView& bars = *window->barChartView();
        const auto last = std::size_t(window->model().numberOfIntervalsInSelectedPeriod() - 1);
        do
            drag(bars, {600, 100}, {100, 100});
        while (barPoint(*window, last).x() > bars.width() - 40);
        const double dragged = bars.panLocation();
        ASSERT_GT(dragged, 0);

        scheduler.advance(120);
        look(*window);
        EXPECT_EQ(bars.panLocation(), c.sameBars ? dragged : open()->barChartView()->panLocation());
    }
}

TEST_F(ReportsWindowTest, UpdateKeepsThePeriodThePanAndTheOpenPopover) {
    auto window = open();
    clickBar(*window, 1); // Tuesday
    QPointer<QWidget> popover = window->popover();
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_EQ(window->pomodoroList()->counLabel()->text(), QStringLiteral("2"));
    KTBarChartView* bars = window->barChartView();
    drag(*bars, {500, 100}, {300, 100});
    const double panned = bars->panLocation();
    ASSERT_GT(panned, 0);

    record(*write, at("2023-11-14 20:00:00"));
    look(*window);
    EXPECT_EQ(window->popUpView()->indexOfSelectElement(), 3);
    EXPECT_EQ(bars->panLocation(), panned);
    EXPECT_EQ(window->popover(), popover.data());
    EXPECT_EQ(window->pomodoroList()->counLabel()->text(), QStringLiteral("3"));
}

// The open list kept the tasks of the bar as they were when it was clicked: a task that started
// working in the bar was missing, a deleted one stayed, and the rows no longer added up to the total.
TEST_F(ReportsWindowTest, AnOpenBarListFollowsTheTasksWorkingInTheBar) {
    auto window = open();
    clickBar(*window, 1); // Tuesday
    ASSERT_EQ(window->pomodoroList()->tasksTable()->rowCount(), 2);

    const auto plan = addTask("Plan");
    record(*plan, at("2023-11-14 21:00:00"));
    look(*window);
    const auto rows = [&] {
        QStringList shown;
        const QTableWidget* table = window->pomodoroList()->tasksTable();
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->item(row, 0)->text() + "=" + table->item(row, 1)->text();
        return shown.join(" ").toStdString();
    };
    EXPECT_EQ(rows(), "Write=1 <b>Read</b>=1 Plan=1");
    EXPECT_EQ(window->pomodoroList()->counLabel()->text(), QStringLiteral("3"));

    // A deleted task's work goes to the default task.
    list->tasksContainer()->deleteChild(read.get());
    look(*window);
    EXPECT_EQ(rows(), "Write=1 Plan=1 Other=1");
    EXPECT_EQ(window->pomodoroList()->counLabel()->text(), QStringLiteral("3"));
}

// The window could be made narrower (760 px) than its statistics need, and their captions overlapped.
// The task pop-up kept the place of the chosen task in the menu: once a task before it was deleted,
// it named the next task (and checked it in its list) while the figures were the chosen task's; a
// chosen task that was deleted left its name on a report of nothing.
TEST_F(ReportsWindowTest, TheTaskPopUpFollowsTheChosenTaskAsTasksComeAndGo) {
    const auto plan = addTask("Plan");
    record(*plan, at("2023-11-14 12:00:00"));
    auto window = open();
    ZKPopUpView* tasks = window->tasksPopUpView();
    choose(tasks, 3);
    ASSERT_EQ(tasks->titleField()->text(), QStringLiteral("Plan"));
    ASSERT_EQ(window->statistics().first(), QStringLiteral("1"));

    list->tasksContainer()->deleteChild(write.get());
    look(*window);
    EXPECT_EQ(tasks->indexOfSelectElement(), 2);
    EXPECT_EQ(tasks->titleField()->text(), QStringLiteral("Plan"));
    EXPECT_EQ(window->statistics().first(), QStringLiteral("1"));
    tasks->showDropList();
    EXPECT_EQ(tasks->dropList()->model()->checkedRow(), 2);
    tasks->dropList()->hide();

    list->tasksContainer()->deleteChild(plan.get());
    look(*window);
    EXPECT_EQ(tasks->indexOfSelectElement(), 0);
    EXPECT_EQ(tasks->titleField()->text(), QStringLiteral("All tasks"));
    EXPECT_EQ(window->model().selectedTaskID(), std::nullopt);
    EXPECT_TRUE(defaults().objectForKey("reports_task").isNone());
    EXPECT_TRUE(window->segContainer()->isVisible());
    EXPECT_EQ(window->statistics().first(), QStringLiteral("4")) << "all work, the deleted tasks' as the default task's";
}

// The task menu's rows and choices went by their place in the tasks as they were when asked: a
// task deleted by sync while the list was open, before the window's next look, shifted the rows
// under the user, and a choice acted on the task after the one its row showed.
TEST_F(ReportsWindowTest, AChoiceInTheTaskMenuActsOnTheTaskItsRowShowed) {
    auto window = open();
    ZKPopUpView* tasks = window->tasksPopUpView();
    const auto title = [&](int row) {
        const ZKPopUpListModel& rows = *tasks->dropList()->model();
        return rows.data(rows.index(row), Qt::DisplayRole).toString();
    };
    tasks->showDropList();
    ASSERT_EQ(title(2), QStringLiteral("<b>Read</b>"));
    list->tasksContainer()->deleteChild(write.get());
    EXPECT_EQ(title(2), QStringLiteral("<b>Read</b>"));
    tasks->dropList()->activate(2);
    EXPECT_EQ(window->model().selectedTaskID(), read->ID());
    EXPECT_EQ(tasks->titleField()->text(), QStringLiteral("<b>Read</b>"));

    // A row whose task went meanwhile chooses nothing.
    choose(tasks, 0);
    tasks->showDropList();
    ASSERT_EQ(title(1), QStringLiteral("<b>Read</b>"));
    list->tasksContainer()->deleteChild(read.get());
    tasks->dropList()->activate(1);
    EXPECT_EQ(window->model().selectedTaskID(), std::nullopt);
    EXPECT_EQ(tasks->indexOfSelectElement(), 0);
    EXPECT_EQ(tasks->titleField()->text(), QStringLiteral("All tasks"));

    // The chosen task's own row, when that task went: the next look chooses all tasks, as for a
    // chosen task that goes. The choice had taken that look as done and left the gone task's figures.
    const auto plan = addTask("Plan");
    record(*plan, at("2023-11-14 12:00:00"));
    look(*window);
    choose(tasks, 1);
    ASSERT_EQ(window->model().selectedTaskID(), plan->ID());
    tasks->showDropList();
    ASSERT_EQ(title(1), QStringLiteral("Plan"));
    list->tasksContainer()->deleteChild(plan.get());
    tasks->dropList()->activate(1);
    look(*window);
    EXPECT_EQ(window->model().selectedTaskID(), std::nullopt);
    EXPECT_EQ(tasks->titleField()->text(), QStringLiteral("All tasks"));
    EXPECT_EQ(window->statistics().first(), QStringLiteral("4")) << "all work, the deleted tasks' as the default task's";
}

// Another device hiding the default task reached the open window's task menu only with the next
// change of the tasks: a sync merges the settings into the live tree without a word.
TEST_F(ReportsWindowTest, TheDefaultTaskHiddenByAnotherDeviceLeavesTheTaskMenu) {
    const auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    root->settings()->setIsDefaultTaskVisible(true);
    root->tasksList()->addTaskWithTitle("Write");
    list = root->tasksList();
    settings = root->settings();
    auto window = open();
    ZKPopUpView* tasks = window->tasksPopUpView();
    const auto entries = [&] { return tasks->dataSource()->numberElementsforPopUpView(tasks); };
    ASSERT_EQ(entries(), 3);

    // As a sync brings it in: merged on a copy, then applied by what changed in a batch of the tasks.
    const ZKTreeItemPtr shared = root->copy();
    const auto theirs = std::static_pointer_cast<KTLocalDataTreeItem>(shared->copy());
    theirs->settings()->setIsDefaultTaskVisible(false);
    const ZKTreeItemPtr mine = root->copy(), before = mine->copy();
    ASSERT_TRUE(mine->configureTreeItemWithVersionUsingBase(*theirs, shared.get(), ZKTreeItem::mergeOption()));
    list->tasksContainer()->performBatch([&] { ZKTreeItemChanges(*before, *mine).applyTo(*root, *mine); });
    ASSERT_FALSE(settings->isDefaultTaskVisible());
    look(*window);
    EXPECT_EQ(entries(), 2);
}

TEST_F(ReportsWindowTest, AtItsSmallestTheWindowStillShowsEveryStatisticWhole) {
    KTReportsWindowController window(*this, scheduler);
    window.show();
    window.resize(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == window.minimumSize(); }));
    const auto labels = window.estimationErrorHelpButton()->parentWidget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 10);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width());
        for (const QLabel* other : labels)
            EXPECT_TRUE(other == label || !other->geometry().intersects(label->geometry())) << other->text().toStdString();
    }
}

// The window opened at a fixed size wherever the window manager put it: on an 800 px high screen its
// title bar or bottom went past the screen.
TEST(ReportsWindowOpening, TheWindowOpensCentredOnTheFreeAreaShrunkToFitWithItsFrame) {
    const QMargins frame = KTBaseWindowController::kFrameAllowance;
    const QSize preferred(980, 720), minimum(760, 520);
    struct Case {
        const char* name;
        QRect area, expected;
    };
    const std::vector<Case> cases = {
        {"1920x1080", {0, 0, 1920, 1080}, {470, 196, 980, 720}},
        {"1280x800 below a 30 px panel", {0, 30, 1280, 770}, {150, 71, 980, 720}},
        {"1024x768", {0, 0, 1024, 768}, {22, 40, 980, 720}},
        {"800x600", {0, 0, 800, 600}, {8, 40, 784, 552}},
        {"smaller than the minimum", {0, 0, 640, 480}, {8, 40, 760, 520}},
        {"a second screen on the right", {1920, 0, 1280, 800}, {2070, 56, 980, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KTBaseWindowController::openingGeometry(preferred, minimum, frame, c.area), c.expected);
    }
}

TEST_F(ReportsWindowTest, DateFieldsTakeWholeDaysUpToTheNextMidnight) {
    auto window = open();
    auto pick = [&](ZKDatePickerView* field, const char* date) {
        field->delegate()->datePickerViewChangeToDate(field, at(date));
    };
    auto shown = [&] {
        const ZKTimeInterval& period = *window->model().reportTimeInterval();
        return std::pair(period.startTimeStamp(), period.endTimeStamp());
    };
    pick(window->endDateView(), "2023-11-20 15:00:00");
    EXPECT_EQ(shown(), std::pair(at("2023-11-13 00:00:00"), at("2023-11-21 00:00:00")));
    // A start after the end, and then an end before the start, each leave that one day.
    pick(window->startDateView(), "2023-11-25 08:00:00");
    EXPECT_EQ(shown(), std::pair(at("2023-11-25 00:00:00"), at("2023-11-26 00:00:00")));
    pick(window->endDateView(), "2023-11-01 08:00:00");
    EXPECT_EQ(shown(), std::pair(at("2023-11-01 00:00:00"), at("2023-11-02 00:00:00")));
    EXPECT_EQ(window->model().numberOfIntervalsInSelectedPeriod(), 1);
}

// "All data" reaching back further than the date fields' five years showed the earliest date a
// field takes as its start, not the period's.
TEST_F(ReportsWindowTest, TheStartFieldShowsAllDataReachingBackYears) {
    record(*write, at("2016-03-01 10:00:00"));
    auto window = open();
    choose(window->popUpView(), 8);
    ASSERT_EQ(window->model().reportTimeInterval()->startTimeStamp(), at("2016-03-01 00:00:00"));
    EXPECT_EQ(window->startDateView()->datePicker()->date(), QDate(2016, 3, 1));
    EXPECT_EQ(window->endDateView()->datePicker()->date(), QDate(2023, 11, 14));

    // Its calendar shows that date too, not the earliest one it offers.
    window->startDateView()->datePicker()->zkDelegate()->pickerDateIsFocusing();
    ASSERT_NE(window->startDateView()->datePopover(), nullptr);
    EXPECT_EQ(window->startDateView()->datePopover()->datePicker()->selectedDate(), QDate(2016, 3, 1));
}

TEST_F(ReportsWindowTest, ColoursFollowAnAppearanceChangeWhileOpen) {
    // The window took its colours once, as it opened: a change of appearance left them until it
    // was opened again.
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    auto window = open();
    auto back = [&] { return window->reportsSettingsView()->palette().color(QPalette::Window); };
    EXPECT_EQ(back(), QColor(0xFF, 0xFF, 0xFF));
    Appearance::instance().setMode(Appearance::Mode::Dark);
    EXPECT_EQ(back(), QColor(0x2A, 0x2A, 0x2C));
    EXPECT_EQ(window->tasksPopUpView()->textColor(), QColor(0xC8, 0xC8, 0xCA));
    EXPECT_EQ(window->endDateView()->borderColor(), QColor(0x54, 0x54, 0x56));
    EXPECT_EQ(window->endDateView()->backgroundColor(), QColor(0x2A, 0x2A, 0x2C));
    Appearance::instance().setMode(Appearance::Mode::Light);
    EXPECT_EQ(back(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(window->tasksPopUpView()->textColor(), QColor(0x85, 0x85, 0x85));
}

// In the dark look the chart and the figures above it stayed white under a dark header.
TEST_F(ReportsWindowTest, TheChartAndFiguresAreDarkInTheDarkLook) {
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    auto window = open();
    Appearance::instance().setMode(Appearance::Mode::Dark);
    QWidget* chart = window->barChartView();
    ASSERT_TRUE(chart->isVisible());
    const QImage drawn = chart->window()->grab().toImage();
    const auto lightnessAt = [&](const QPoint& at) { return drawn.pixelColor(at).lightness(); };
    const QPoint inChart = chart->mapTo(chart->window(), QPoint(chart->width() / 2, 4));
    EXPECT_LT(lightnessAt(inChart), 100) << "the chart";
    const QPoint aboveChart = chart->parentWidget()->mapTo(chart->window(), QPoint(4, 0)) - QPoint(0, 8);
    EXPECT_LT(lightnessAt(aboveChart), 100) << "the figures";
}

} // namespace

TEST(TaskPomodoroList, AmountsInIntervalsOrHoursAndMinutes) {
    struct Source : KTTaskPomodoroListDataSource {
        std::int64_t seconds = 0;
        std::int64_t countTaskInPomodoroList(const KTTaskPomodoroList&) override { return 1; }
        QString titleTaskAtIndex(const KTTaskPomodoroList&, std::int64_t) override { return QStringLiteral("<i>x</i>"); }
        std::int64_t countPomodoroForTaskAtIndex(const KTTaskPomodoroList&, std::int64_t) override { return 1; }
        std::int64_t pomodorosDurationForTaskAtIndex(const KTTaskPomodoroList&, std::int64_t) override { return seconds; }
        std::int64_t totalpomodorosCount(const KTTaskPomodoroList&) override { return 1; }
        std::int64_t totalpomodorosDuration(const KTTaskPomodoroList&) override { return seconds; }
    } source;
    KTTaskPomodoroList list(&source);
    EXPECT_EQ(list.counLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(list.totalPomodorosLabel()->text(), QStringLiteral("Total Work Intervals"));
    for (const auto& [seconds, text] : std::vector<std::pair<std::int64_t, const char*>>{
             {3599, "0:59"}, {3600, "1:00"}, {90000, "25:00"}}) {
        source.seconds = seconds;
        list.setShowIntervals(false);
        EXPECT_EQ(list.counLabel()->text(), QLatin1String(text));
        EXPECT_EQ(list.tasksTable()->item(0, 1)->text(), QLatin1String(text));
    }
    EXPECT_EQ(list.totalPomodorosLabel()->text(), QStringLiteral("Total Work Time"));
    EXPECT_EQ(list.tasksTable()->item(0, 0)->text(), QStringLiteral("<i>x</i>"));
}
