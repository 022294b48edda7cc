/*
 * Tests a field with a pull-down calendar, an inline field with a popover, and a plain date field,
 * using clicks, keys, emitted signals and direct value changes. The pickers report to recorders
 * that store the calls, and the tests compare these with the picker's own date, the open or closed
 * popup and the focus. The first two pickers live in a shown host window, with the calendar pinned
 * to Berlin and virtual time, so that clock changes and year limits have known answers. Recorders
 * are attached by the test and detached before teardown.
 */
#include "controls/CalendarDateEdit.h"
#include "controls/GUDatePickerController.h"
#include "controls/KTDatePicker.h"
#include "controls/KTDatePickerDelegate.h"
#include "controls/ZKCDatePicker.h"
#include "controls/ZKCPullDownCalendar.h"
#include "controls/ZKCWindow.h"
#include "controls/ZKDatePicker.h"
#include "controls/ZKDatePickerView.h"
#include "controls/ZKDatePickerViewDelegate.h"
#include "controls/ZKStaticDatePicker.h"
#include "platform/desktop/Appearance.h"
#include "platform/foundation/Calendar.h"
#include "tests/controls/input/InputTestSupport.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/PinnedCalendar.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A fixed 86400 seconds, good for letting time pass. A calendar day in Berlin has 23 or 25 hours
// when the clocks change, so expected dates come from berlin() instead.
constexpr double day = 24 * 3600;

// Reads the current calendar, so the result is Berlin time only while a PinnedCalendar for that
// zone is alive.
double berlin(int year, int month, int dayOfMonth, int hour = 0, int minute = 0) {
    return Calendar::current()->date({year, month, dayOfMonth, hour, minute, 0, 0});
}

// "2024-03-31 14:30", for comparing dates in failures.
std::string wall(double date) {
    return Calendar::current()->format(date, "yyyy-MM-dd HH:mm");
}

// A wall-clock value as a date field holds it.
QDateTime fieldValue(int year, int month, int dayOfMonth, int hour, int minute) {
    // UTC has no clock changes, so every hour and minute exists on every day and the field's
    // digits are not shifted by the zone of the machine.
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute), Qt::UTC);
}

// A report adds one entry to both lists, so equal indexes belong together until a test clears one
// of them.
class PickerRecorder : public ZKCDatePickerProtocol {
  public:
    void datePickerDidChangeDate(QWidget* reporter, double date) override {
        reporters.push_back(reporter);
        dates.push_back(date);
    }
    bool respondsToMoveResponderToNextView() const override { return answersMoves; }
    void moveResponderToNextView() override { ++moves; }

    // Set to false to act as a delegate that does not offer the move to the next view.
    bool answersMoves = true;
    std::vector<QWidget*> reporters;
    std::vector<double> dates;
    int moves = 0;
};

// A picker in a shown window at a known place, with the user's calendar pinned to Berlin and
// virtual time from 1 March 2024, 9:00.
template <typename Picker, typename Recorder> class PickerInAWindow : public ::testing::Test {
  protected:
    PickerInAWindow() {
        host.setGeometry(100, 200, 300, 60);
        picker->setGeometry(20, 15, 240, 30);
        picker->setDelegate(&recorder);
        host.show();
    }
    // This body runs before any member is destroyed, so nothing the picker does while the host
    // deletes it reaches the recorder.
    ~PickerInAWindow() override { picker->setDelegate(nullptr); }

    // The order matters: the scheduler's start time is computed by berlin(), which needs the
    // calendar pinned first. The recorder stands before the host and therefore outlives the
    // picker.
    PinnedCalendar pinned{"Europe/Berlin", 2, "en_US"};
    FakeScheduler scheduler{berlin(2024, 3, 1, 9, 0)};
    Recorder recorder;
    QWidget host;
    // A child of the host, which deletes it.
    Picker* picker = new Picker(&host);
};

class ZKCDatePickerTest : public PickerInAWindow<ZKCDatePicker, PickerRecorder> {
  protected:
    // A closed calendar is a hidden window and not a deleted one, so this may be asked before the
    // first opening and after closing.
    bool calendarOpen() { return picker->pickerWindow()->isVisible(); }
    ZKCPullDownCalendar* calendar() { return picker->pullDowmCalendar(); }
};

TEST_F(ZKCDatePickerTest, PickedDayKeepsTheTimeOfDayAndClosesTheCalendar) {
    struct Case {
        const char* name;
        QDate picked;
    };
    // On the two clock-change days, midnight plus 14.5 hours would miss the wall time: it gives
    // 15:30 on 31 March and 13:30 on 27 October. The expected value is 14:30 on all three.
    const std::vector<Case> cases = {
        {"plain day", QDate(2024, 3, 20)},
        {"clocks go forward", QDate(2024, 3, 31)},
        {"clocks go back", QDate(2024, 10, 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->setDate(berlin(2024, 3, 10, 14, 30));
        // setDate() sends no report of its own; clearing removes the one left by the row before,
        // so that exactly one can be expected below.
        recorder.dates.clear();
        picker->showCalendar();
        ASSERT_TRUE(calendarOpen());
        // Emitting the signal picks a day without having to know where its cell is drawn.
        emit calendar()->calendarPicker()->clicked(c.picked);

        const double expected = berlin(c.picked.year(), c.picked.month(), c.picked.day(), 14, 30);
        ASSERT_EQ(recorder.dates.size(), 1u);
        EXPECT_EQ(wall(recorder.dates[0]), wall(expected));
        EXPECT_EQ(recorder.reporters[0], picker);
        EXPECT_EQ(picker->date(), expected);
        EXPECT_EQ(picker->datePicker()->dateValue(), expected);
        EXPECT_TRUE(calendar()->didChangeDateFromCalendar());
        EXPECT_FALSE(calendarOpen());
        scheduler.runPending(); // the host window takes the keyboard back
    }
}

TEST_F(ZKCDatePickerTest, TypingInTheCalendarReportsAndKeepsItOpen) {
    picker->setDate(berlin(2024, 3, 10, 14, 30));
    picker->showCalendar();
    // The typed value says 0:00, but the report has 14:30: just the day is taken from this field,
    // and the time comes from the picker's date.
    calendar()->topDatePicker()->setDateTime(fieldValue(2024, 3, 12, 0, 0));
    ASSERT_EQ(recorder.dates.size(), 1u);
    EXPECT_EQ(wall(recorder.dates[0]), wall(berlin(2024, 3, 12, 14, 30)));
    // The flag tells a picked day from a typed one. It is true after a click in the calendar, and
    // there the window closes; here it stays open.
    EXPECT_FALSE(calendar()->didChangeDateFromCalendar());
    EXPECT_EQ(calendar()->calendarPicker()->selectedDate(), QDate(2024, 3, 12));
    EXPECT_TRUE(calendarOpen());
}

TEST_F(ZKCDatePickerTest, TabInTheCalendarMovesToTheTimeFieldOrTheDelegate) {
    picker->showCalendar();
    QTest::keyClick(calendar()->topDatePicker(), Qt::Key_Tab);
    EXPECT_FALSE(calendarOpen());
    // focusWidget() names the child that last asked for the focus within the host, so the check
    // does not need the host to be the active window.
    EXPECT_EQ(host.focusWidget(), picker->timePicker());
    EXPECT_EQ(recorder.moves, 0);

    // With no time field to go to, Tab passes the move on to the delegate.
    picker->setShowTime(false);
    picker->showCalendar();
    QTest::keyClick(calendar()->calendarPicker(), Qt::Key_Tab);
    EXPECT_FALSE(calendarOpen());
    EXPECT_EQ(recorder.moves, 1);

    recorder.answersMoves = false;
    picker->showCalendar();
    QTest::keyClick(calendar()->topDatePicker(), Qt::Key_Tab);
    EXPECT_EQ(recorder.moves, 1) << "a delegate that does not answer is not asked";
}

TEST_F(ZKCDatePickerTest, ReturnOrEscapeInTheCalendarClosesWithoutReport) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        picker->showCalendar();
        QTest::keyClick(calendar()->topDatePicker(), key);
        EXPECT_FALSE(calendarOpen());
    }
    EXPECT_TRUE(recorder.dates.empty());
}

TEST_F(ZKCDatePickerTest, ClosingByAClickElsewhereReportsNothing) {
    picker->showCalendar();
    // Closes the window directly, without a key or a pick, which stands in for the click
    // elsewhere.
    picker->pickerWindow()->close();
    EXPECT_FALSE(calendarOpen());
    EXPECT_TRUE(recorder.dates.empty());
}

TEST_F(ZKCDatePickerTest, TimeChangeReportsTheNewTimeButKeepsTheDate) {
    const double date = berlin(2024, 3, 10, 14, 30);
    picker->setDate(date);
    picker->showCalendar();
    picker->timePicker()->setDateTime(fieldValue(2024, 3, 10, 16, 45));
    ASSERT_EQ(recorder.dates.size(), 1u);
    EXPECT_EQ(wall(recorder.dates[0]), "2024-03-10 16:45");
    // The new time goes out in the report alone. The picker still holds 14:30, so a listener that
    // wants 16:45 kept has to store it.
    EXPECT_EQ(picker->date(), date);
    EXPECT_FALSE(calendarOpen());
}

TEST_F(ZKCDatePickerTest, OnlyAClickOnTheDateOpensTheCalendar) {
    QTest::mouseClick(picker->timePicker(), Qt::LeftButton, {}, {10, 10});
    EXPECT_FALSE(calendarOpen());
    // In this locale the date field spans x 5 to 85 and the time field 95 to 165, so 220 hits the
    // picker's own empty part.
    QTest::mouseClick(picker, Qt::LeftButton, {}, {220, 15});
    EXPECT_FALSE(calendarOpen());
    QTest::mouseClick(picker->datePicker(), Qt::LeftButton, {}, {10, 10});
    EXPECT_TRUE(calendarOpen());
}

TEST_F(ZKCDatePickerTest, CalendarHangsFromTheTopOfTheField) {
    picker->showCalendar();
    const QRect frame = picker->pickerWindow()->geometry();
    // The window starts 4 points left of the picker and level with its top, so it covers the
    // field: for a picker at (120, 215) on the screen that is (116, 215).
    EXPECT_EQ(frame.topLeft(), picker->mapToGlobal(QPoint(-4, 0)));
    EXPECT_EQ(frame.size(), calendar()->sizeHint());
}

TEST_F(ZKCDatePickerTest, ReturnThatReachesThePickerClearsTheFocus) {
    picker->timePicker()->setFocus();
    ASSERT_EQ(host.focusWidget(), picker->timePicker());
    // The key goes to the picker itself and not to the time field that has the focus. Afterwards
    // no child of the host has it.
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(host.focusWidget(), nullptr);
}

TEST_F(ZKCDatePickerTest, ClearedColoursStayUntilTheAppearanceChanges) {
    picker->setBorderColor(Qt::red);
    // An invalid colour does not bring the default back at once; the red border stays until the
    // look changes.
    picker->setBorderColor(QColor());
    EXPECT_EQ(renderWidget(*picker).pixelColor(0, 15), QColor(Qt::red));
    // Going to dark and back forces the colours to be taken anew and ends in light, where the
    // defaults below apply.
    Appearance::instance().setMode(Appearance::Mode::Dark);
    Appearance::instance().setMode(Appearance::Mode::Light);
    EXPECT_EQ(renderWidget(*picker).pixelColor(0, 15), QColor(170, 170, 170));
    EXPECT_EQ(renderWidget(*picker).pixelColor(120, 2), QColor(Qt::white));
}

TEST(ZKCDatePickerLayout, JapaneseCalendarWidensTheDateField) {
    struct Case {
        const char* locale;
        QRect date;
        QRect time;
        QString nib;
    };
    // A 30 pt high picker: the 30 pt fields start at y 3 counted upwards, 3 above the top.
    const std::vector<Case> cases = {
        {"en_US", {5, -3, 80, 30}, {95, -3, 70, 30}, QStringLiteral("ZKCPullDownCalendar")},
        {"ja_JP@calendar=japanese",
         {5, -3, 130, 30},
         {145, -3, 70, 30},
         QStringLiteral("ZKCPullDownCalendar_japan")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Pinned before the picker is built, because the locale decides the field widths and the
        // calendar's nib. The date field grows from 80 to 130, and the time field moves by the
        // same 50, from 95 to 145.
        PinnedCalendar pinned("Europe/Berlin", 2, c.locale);
        ZKCDatePicker picker;
        picker.resize(240, 30);
        picker.show();
        EXPECT_EQ(picker.datePicker()->geometry(), c.date);
        EXPECT_EQ(picker.timePicker()->geometry(), c.time);
        EXPECT_EQ(picker.pullDowmCalendar()->nibName(), c.nib);
    }
}

class ViewRecorder : public ZKDatePickerViewDelegate {
  public:
    void datePickerViewChangeToDate(ZKDatePickerView*, double date) override { dates.push_back(date); }
    std::vector<double> dates;
};

class ZKDatePickerViewTest : public PickerInAWindow<ZKDatePickerView, ViewRecorder> {
  protected:
    // Runs after the base constructor, so the width of 200 replaces 240. The recorder is already
    // attached, and the tests still count from zero because setDate() does not report.
    ZKDatePickerViewTest() {
        picker->resize(200, 30);
        picker->setDate(berlin(2024, 3, 10, 14, 30));
    }

    void clickInlineField() {
        // The date field wraps an inner line edit that receives the real mouse presses, so the
        // click is sent there and not to the outer widget.
        auto* edit = picker->datePicker()->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    }
};

TEST_F(ZKDatePickerViewTest, TakesTheFocusShortlyAfterLoading) {
    EXPECT_NE(host.focusWidget(), picker);
    // The focus comes from a scheduled step, so it is not there until virtual time has moved on.
    scheduler.advance(0.05);
    EXPECT_EQ(host.focusWidget(), picker);
}

TEST_F(ZKDatePickerViewTest, FiveYearLimitsCountFromLoadingInlineAndFromOpeningInThePopover) {
    const double loaded = scheduler.now();
    EXPECT_EQ(picker->datePicker()->minimumDate(), calendarDay(addingYears(loaded, -5)));
    EXPECT_EQ(picker->datePicker()->maximumDate(), calendarDay(addingYears(loaded, 5)));

    // From 1 March 2024, 400 days lead to 5 April 2025. The popover then allows dates up to 5
    // April 2030, while the inline field keeps its limit of 1 March 2029 from loading.
    scheduler.advance(400 * day);
    clickInlineField();
    ASSERT_NE(picker->controller(), nullptr);
    EXPECT_EQ(picker->controller()->datePicker()->maximumDate(),
              calendarDay(addingYears(scheduler.now(), 5)));
    EXPECT_EQ(picker->controller()->datePicker()->minimumDate(),
              calendarDay(addingYears(scheduler.now(), -5)));
    EXPECT_EQ(picker->datePicker()->maximumDate(), calendarDay(addingYears(loaded, 5)));
}

TEST_F(ZKDatePickerViewTest, OnlyOnePopoverAtATime) {
    clickInlineField();
    GUDatePickerController* first = picker->datePopover();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A click while a popover is open keeps that one: both accessors still return the same object.
    clickInlineField();
    EXPECT_EQ(picker->datePopover(), first);
    EXPECT_EQ(picker->controller(), first);
}

TEST_F(ZKDatePickerViewTest, PickInThePopoverReportsAndCloses) {
    clickInlineField();
    GUDatePickerController* popover = picker->datePopover();
    emit popover->datePicker()->clicked(QDate(2024, 3, 31));
    ASSERT_EQ(recorder.dates.size(), 1u);
    EXPECT_EQ(wall(recorder.dates[0]), "2024-03-31 14:30");
    EXPECT_EQ(picker->datePicker()->dateValue(), recorder.dates[0]);
    EXPECT_EQ(picker->datePopover(), nullptr);
    // The pointer can still be read because closing does not delete the controller. It is kept
    // until another one replaces it.
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(host.focusWidget(), picker);
}

TEST_F(ZKDatePickerViewTest, ClosingFromOutsideReportsNothingAndTheNextClickOpensAFreshPopover) {
    clickInlineField();
    // QPointer turns null when its object is deleted, which lets the last check see the deletion
    // without touching freed memory.
    QPointer<GUDatePickerController> first = picker->datePopover();
    first->close();
    EXPECT_EQ(picker->datePopover(), nullptr);
    EXPECT_EQ(picker->controller(), first) << "the last controller stays";
    EXPECT_TRUE(recorder.dates.empty());
    clickInlineField();
    EXPECT_NE(picker->datePopover(), nullptr);
    // The replaced controller goes after the event that replaced it, never inside its own signal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(ZKDatePickerViewTest, ReturnEndsEditingAndReportsOnlyWithAPopoverOpen) {
    QTest::keyClick(picker->datePicker(), Qt::Key_Return);
    EXPECT_TRUE(recorder.dates.empty());
    EXPECT_EQ(host.focusWidget(), picker);

    clickInlineField();
    // With the popover open, Return confirms the date even though it was not changed: one report
    // goes out and the popover closes.
    QTest::keyClick(picker->datePicker(), Qt::Key_Return);
    ASSERT_EQ(recorder.dates.size(), 1u);
    EXPECT_EQ(picker->datePopover(), nullptr);
}

TEST_F(ZKDatePickerViewTest, TypingReportsAndTheOpenPopoverFollows) {
    clickInlineField();
    // A changed value in the inline field is reported without Return, and the popover takes over
    // both the date and the selected day.
    picker->datePicker()->setDateTime(fieldValue(2024, 3, 12, 14, 30));
    ASSERT_EQ(recorder.dates.size(), 1u);
    EXPECT_EQ(wall(recorder.dates[0]), "2024-03-12 14:30");
    EXPECT_EQ(picker->controller()->date(), recorder.dates[0]);
    EXPECT_EQ(picker->controller()->datePicker()->selectedDate(), QDate(2024, 3, 12));
}

TEST_F(ZKDatePickerViewTest, InlineFieldPlacement) {
    // The field of 90 by 22 is centred in 200 by 30: (200 - 90) / 2 is 55 and (30 - 22) / 2 is 4.
    // An offset of 3 gives y 7.
    EXPECT_EQ(picker->datePicker()->geometry(), QRect(55, 4, 90, 22));
    picker->setTopContentOffset(3); // counted upwards, so the field goes down
    EXPECT_EQ(picker->datePicker()->geometry(), QRect(55, 7, 90, 22));
    picker->setAlignToLeftSide(true);
    EXPECT_EQ(picker->datePicker()->geometry(), QRect(5, 4, 90, 22)) << "no offset at the left side";
}

TEST_F(ZKDatePickerViewTest, PopoverOpensAtThePreferredEdge) {
    const QRect field(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    clickInlineField();
    // QRect::right() is the last column inside the rectangle, so plus 1 makes the popover touch
    // the field without covering it. A field from 120 with width 200 ends at 319, and the popover
    // starts at 320.
    EXPECT_EQ(picker->datePopover()->geometry().left(), field.right() + 1);
    // The edge is chosen on opening, so the open popover has to be closed before the next click
    // can show the new setting.
    picker->stopEditing();
    host.move(400, 200); // room on the left: a popover is kept on its field's screen
    const QRect moved(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    picker->setPopoverPreferredEdge(ZKDatePickerView::MinXEdge);
    clickInlineField();
    EXPECT_EQ(picker->datePopover()->geometry().right(), moved.left() - 1);
    picker->stopEditing();
    // With y counted upwards the smallest y is the lower edge, so the popover hangs below the
    // field.
    picker->setPopoverPreferredEdge(ZKDatePickerView::MinYEdge);
    clickInlineField();
    EXPECT_EQ(picker->datePopover()->geometry().top(), moved.bottom() + 1);
}

class ResignRecorder : public KTDatePickerDelegate {
  public:
    void datePickerWillResignFirstResponder(KTDatePicker* picker) override { resigned.push_back(picker); }
    std::vector<KTDatePicker*> resigned;
};

TEST(KTDatePicker, TellsItsDelegateWhenTheFocusMovesOn) {
    struct Case {
        Qt::FocusReason reason;
        std::size_t told;
    };
    // Tab and a mouse click hand the focus to another widget, which the delegate hears about. A
    // change of the active window or an opening popup is not reported.
    const std::vector<Case> cases = {{Qt::TabFocusReason, 1},
                                     {Qt::MouseFocusReason, 1},
                                     {Qt::ActiveWindowFocusReason, 0},
                                     {Qt::PopupFocusReason, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        KTDatePicker picker;
        ResignRecorder recorder;
        picker.setDelegate(&recorder);
        QFocusEvent focusOut(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(&picker, &focusOut);
        EXPECT_EQ(recorder.resigned.size(), c.told);
        // The recorder is declared after the picker and is destroyed first, so it has to be
        // detached before the row ends.
        picker.setDelegate(nullptr);
    }
    KTDatePicker silent;
    // Relies on the delegate's default method. There is nothing to compare; the event just has to
    // pass through without harm.
    KTDatePickerDelegate quiet; // answers nothing of its own
    silent.setDelegate(&quiet);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&silent, &focusOut);
    silent.setDelegate(nullptr);
}

} // namespace
