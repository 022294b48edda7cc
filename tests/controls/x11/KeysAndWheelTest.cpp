#include "controls/GUDatePickerController.h"
#include "controls/HVPopUpButton.h"
#include "controls/KTComboBox.h"
#include "controls/ZKCDatePicker.h"
#include "controls/ZKCPullDownCalendar.h"
#include "controls/ZKCWindow.h"
#include "controls/ZKDatePicker.h"
#include "controls/ZKDatePickerView.h"
#include "controls/ZKDatePickerViewDelegate.h"
#include "controls/ZKFlatButton.h"
#include "controls/ZKFlatButtonField.h"
#include "controls/ZKStaticDatePicker.h"
#include "platform/desktop/TextPaste.h"
#include "platform/foundation/Calendar.h"
#include "tests/controls/x11/XServer.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/PinnedCalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

double berlin(int year, int month, int day, int hour, int minute) {
    return Calendar::current()->date({year, month, day, hour, minute, 0, 0});
}

// Real input: xdotool sends it through the X server to whatever window has the keyboard or lies
// under the pointer, as a user's keyboard and mouse would.
void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

void pressKey(const char* key) {
    xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
}

void clickAt(QPoint global, int button = 1) {
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QString::number(button)});
}

QPoint centreOf(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// A shown, active window that counts the wheel events its children pass on.
class Host : public QWidget {
  public:
    Host() { setGeometry(100, 100, 420, 120); }
    int wheels = 0;

  protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

class Recorder : public ZKCDatePickerProtocol, public ZKDatePickerViewDelegate {
  public:
    void datePickerDidChangeDate(QWidget*, double date) override { dates.push_back(date); }
    bool respondsToMoveResponderToNextView() const override { return false; }
    void moveResponderToNextView() override {}
    void datePickerViewChangeToDate(ZKDatePickerView*, double date) override { dates.push_back(date); }
    std::vector<double> dates;
};

class KeysAndWheelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
    }
    void showHost() {
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // A date field of 10 March 2024, 14:30 in the shown host, telling the recorder.
    ZKDatePickerView* showDateField() {
        auto* view = new ZKDatePickerView(&host);
        view->setGeometry(20, 20, 200, 30);
        view->setDate(berlin(2024, 3, 10, 14, 30));
        view->setDelegate(&recorder);
        showHost();
        return view;
    }
    // Where a click puts the cursor into the field's month.
    static QPoint monthOf(ZKDatePickerView* view) {
        auto* field = view->datePicker()->findChild<QLineEdit*>();
        return field->mapToGlobal(QPoint(4, field->height() / 2));
    }

    PinnedCalendar pinned{"Europe/Berlin", 2, "en_US"};
    FakeScheduler scheduler{berlin(2024, 3, 1, 9, 0)};
    Recorder recorder;
    Host host;
};

// With its popover open, the date field took no keys: the popover grabbed the keyboard. Digits
// typed after the click still did nothing: the click put the cursor into the month, not the
// month into the selection, so a digit made it 13.
TEST_F(KeysAndWheelTest, PopoverDateFieldTakesKeysAndReturnReportsTheDate) {
    ZKDatePickerView* view = showDateField();
    clickAt(monthOf(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->datePopover() != nullptr; }));
    pressKey("1");
    pressKey("2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.dates.size() == 2; }));
    EXPECT_EQ(Calendar::current()->format(recorder.dates[1], "yyyy-MM-dd"), "2024-12-10");
    pressKey("Return");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->datePopover() == nullptr; }));
    ASSERT_EQ(recorder.dates.size(), 3u);
    EXPECT_EQ(recorder.dates[2], recorder.dates[1]);
    view->setDelegate(nullptr);
}

// A click on the field at once after Return closed its popover opened nothing: Qt made it the
// second half of a double click, and the field heard only presses.
TEST_F(KeysAndWheelTest, AQuickClickAfterReturnOpensThePopoverAgain) {
    ZKDatePickerView* view = showDateField();
    const QPoint month = monthOf(view);
    // One run, so that the X server's clock, by which Qt pairs clicks, puts them well inside the
    // double-click interval however slowly this process takes them in.
    xdotool({QStringLiteral("mousemove"), QString::number(month.x()), QString::number(month.y()),
             QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("Return"),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return recorder.dates.size() == 1 && view->datePopover() != nullptr; }));
    view->setDelegate(nullptr);
}

// A click just beside the field, quickly after the click that opened the popover, left it open: Qt
// made it the second half of a double click, and the popover heard only presses.
TEST_F(KeysAndWheelTest, AQuickClickJustBesideTheFieldClosesThePopover) {
    ZKDatePickerView* view = showDateField();
    auto* field = view->datePicker()->findChild<QLineEdit*>();
    const QPoint top = field->mapToGlobal(QPoint(4, 0));
    const QPoint beside = top - QPoint(0, QGuiApplication::styleHints()->mouseDoubleClickDistance());
    ASSERT_FALSE(view->rect().contains(view->mapFromGlobal(beside)));
    xdotool({QStringLiteral("mousemove"), QString::number(top.x()), QString::number(top.y()),
             QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
             QString::number(beside.x()), QString::number(beside.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->controller() != nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->datePopover() == nullptr; }));
    view->setDelegate(nullptr);
}

// Choosing a month from the popover calendar's month menu closed the popover: the menu is a window
// of its own, so the press in it counted as a click outside. A click really outside still closes it.
TEST_F(KeysAndWheelTest, PopoverStaysOpenForItsOwnMonthMenu) {
    ZKDatePickerView* view = showDateField();
    clickAt(monthOf(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->datePopover() != nullptr; }));
    GUDatePickerController* popover = view->datePopover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    auto* monthButton = popover->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(monthButton, nullptr);
    // Opened as the button opens it, but without the button's nested event loop.
    QMenu* months = monthButton->menu();
    months->popup(monthButton->mapToGlobal(QPoint(0, monthButton->height())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return months->isVisible(); }));
    QAction* june = months->actions().at(5);
    clickAt(months->mapToGlobal(months->actionGeometry(june).center()));
    auto* calendar = popover->findChild<QCalendarWidget*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->monthShown() == 6; }));
    EXPECT_EQ(view->datePopover(), popover);
    EXPECT_TRUE(popover->isVisible());
    clickAt(host.mapToGlobal(QPoint(400, 100))); // outside
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->datePopover() == nullptr; }));
}

class PullDownTest : public KeysAndWheelTest {
  protected:
    void SetUp() override {
        KeysAndWheelTest::SetUp();
        if (IsSkipped()) return;
        picker = new ZKCDatePicker(&host);
        picker->setGeometry(20, 20, 240, 30);
        picker->setDate(berlin(2024, 3, 10, 14, 30));
        picker->setDelegate(&recorder);
        showHost();
        clickAt(centreOf(picker->datePicker()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->pickerWindow()->isVisible(); }));
    }
    void TearDown() override {
        if (picker) picker->setDelegate(nullptr);
    }

    ZKCDatePicker* picker = nullptr;
};

// After a click opened the calendar nothing in it had the keyboard: Up and Return did nothing.
// Then digits still did nothing: the field had the keyboard but no part selected, so a digit was
// added to the end of the year.
TEST_F(PullDownTest, TypingInTheOpenCalendarReportsAndReturnCloses) {
    pressKey("1");
    pressKey("2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.dates.size() == 2; }));
    EXPECT_EQ(recorder.dates[1], berlin(2024, 12, 10, 14, 30));
    pressKey("Up");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.dates.size() == 3; }));
    EXPECT_NE(recorder.dates[2], recorder.dates[1]);
    EXPECT_TRUE(picker->pickerWindow()->isVisible());
    pressKey("Return");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->pickerWindow()->isVisible(); }));
}

// The first Tab only moved into the calendar's own field.
TEST_F(PullDownTest, TabFromTheOpenCalendarGoesToTheTimeField) {
    pressKey("Tab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->pickerWindow()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == picker->timePicker(); }));
}

// The filter panel's calendar reached past the right edge of the screen (Saturday and the
// next-month arrow cut off); the date field's popover likewise. Both stay on the field's screen.
TEST_F(KeysAndWheelTest, CalendarsOfAFieldAtTheScreensEdgeStayOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    host.setGeometry(screen.right() + 1 - 260, screen.bottom() + 1 - 100, 260, 100);
    auto* view = new ZKDatePickerView(&host);
    view->setGeometry(15, 10, 240, 30);
    auto* picker = new ZKCDatePicker(&host);
    picker->setGeometry(15, 60, 240, 30);
    showHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.frameGeometry().right() <= screen.right(); }));

    clickAt(monthOf(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->datePopover() != nullptr; }));
    EXPECT_TRUE(screen.contains(view->datePopover()->geometry())) << view->datePopover()->geometry().x();
    pressKey("Return");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->datePopover() == nullptr; }));

    clickAt(centreOf(picker->datePicker()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->pickerWindow()->isVisible(); }));
    EXPECT_TRUE(screen.contains(picker->pickerWindow()->geometry()))
        << picker->pickerWindow()->geometry().x() << "+" << picker->pickerWindow()->width();
}

// The wheel over a control changed its value: a new month shown without a report, a new time, a
// new choice with its action, a new number. Then it still took the keyboard from the field the user
// typed in, so the next keys went to the control (and the combo box opened its list).
TEST_F(KeysAndWheelTest, WheelOverAControlChangesNothing) {
    auto* typing = new QLineEdit(&host);
    typing->setGeometry(320, 10, 90, 26);
    auto* picker = new ZKCDatePicker(&host);
    picker->setGeometry(10, 10, 240, 30);
    const double date = berlin(2024, 3, 10, 14, 30);
    picker->setDate(date);
    picker->setDelegate(&recorder);
    auto* button = new HVPopUpButton(&host);
    button->setGeometry(10, 50, 160, 30);
    button->addItems({QStringLiteral("Yesterday"), QStringLiteral("Today")});
    int activations = 0;
    QObject::connect(button, &QComboBox::activated, [&] { ++activations; });
    auto* combo = new KTComboBox(&host);
    combo->setGeometry(200, 50, 100, 26);
    combo->addItems({QStringLiteral("25"), QStringLiteral("30")});
    showHost();
    typing->setFocus();

    const std::vector<std::pair<const char*, QWidget*>> targets = {{"date field", picker->datePicker()},
                                                                   {"time field", picker->timePicker()},
                                                                   {"pop-up button", button},
                                                                   {"combo box", combo}};
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        for (const int wheel : {4, 5}) { // up, down
            const int before = host.wheels;
            clickAt(centreOf(target), wheel);
            ASSERT_TRUE(QTest::qWaitFor([&] { return host.wheels > before; })) << "the wheel passes on";
            EXPECT_EQ(QApplication::focusWidget(), typing) << "the keyboard stays";
        }
    }
    pressKey("t");
    EXPECT_TRUE(QTest::qWaitFor([&] { return typing->text() == QStringLiteral("t"); }));
    EXPECT_EQ(picker->date(), date);
    EXPECT_EQ(picker->datePicker()->dateValue(), date);
    EXPECT_EQ(picker->timePicker()->dateValue(), date);
    EXPECT_TRUE(recorder.dates.empty());
    EXPECT_EQ(button->currentText(), QStringLiteral("Yesterday"));
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("25"));
    picker->setDelegate(nullptr);
}

// The middle-click paste of the selection goes through the field's paste delegate too.
TEST_F(KeysAndWheelTest, MiddleClickPasteAsksTheFieldsPasteDelegate) {
    auto* field = new QLineEdit(QStringLiteral("ab"), &host);
    field->setGeometry(20, 20, 200, 30);
    showHost();
    QGuiApplication::clipboard()->setText(QStringLiteral("selected"), QClipboard::Selection);
    struct Declining : ZKTextInputViewPasteDelegate {
        bool declines = true;
        std::vector<std::string> calls;
        void textInputViewWillPaste(ZKTextInputView&) override { calls.push_back("will"); }
        void textInputViewDidPaste(ZKTextInputView&) override { calls.push_back("did"); }
        std::optional<bool> textInputViewShouldPasteUsingDefaultOperations(ZKTextInputView&) override {
            return !declines;
        }
    } delegate;
    setCopyPasteDelegate(field, &delegate);

    clickAt(centreOf(field), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.calls.size() == 2; }));
    EXPECT_EQ(field->text(), "ab");

    delegate.declines = false;
    clickAt(centreOf(field), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.calls.size() == 4; }));
    EXPECT_TRUE(field->text().contains(QStringLiteral("selected")));
    setCopyPasteDelegate(field, nullptr);
}

// An "&" in a flat button's title made an Alt shortcut: Alt+D pressed a button titled "R&D".
TEST_F(KeysAndWheelTest, AmpersandInAFlatButtonTitleMakesNoShortcut) {
    auto* button = new ZKFlatButton(&host);
    button->setGeometry(10, 10, 120, 30);
    button->setButtonTitle(QStringLiteral("R&D"));
    auto* typing = new QLineEdit(&host);
    typing->setGeometry(200, 10, 90, 26);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    showHost();
    typing->setFocus();
    pressKey("alt+d");
    pressKey("x"); // arrives after the shortcut would have pressed the button
    ASSERT_TRUE(QTest::qWaitFor([&] { return typing->text().endsWith(QLatin1Char('x')); }));
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->titleLabel()->text(), QStringLiteral("R&D"));
}

} // namespace
