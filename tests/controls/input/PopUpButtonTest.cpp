/*
 * Drives a pop-up button, a thin scroller and a combo box inside the test process and checks
 * titles, sent actions, painted pixels and the scroll bar of the open list. The button fixture
 * pairs three tagged items with a receiver that notes the title at the moment the action arrives,
 * which makes the order of the two visible. The combo box fixture owns a FakeScheduler, so delayed
 * work runs when a test advances the time and no test has to sleep. The moc output is included at
 * the end because a Q_OBJECT class is defined in this source file.
 */
#include "controls/HVPopUpButton.h"
#include "controls/HVScroller.h"
#include "controls/KTComboBox.h"
#include "controls/KTComboBoxDelegate.h"
#include "tests/controls/GoldenImage.h"
#include "tests/controls/input/InputTestSupport.h"
#include "tests/support/FakeScheduler.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The button is given its action as the name "chose", so the method has to be known to Qt's
// meta-object system; Q_OBJECT and Q_INVOKABLE provide that. Without them the name could not be
// resolved at run time.
class ChoiceReceiver : public QObject {
    Q_OBJECT

  public:
    // Reads the title field during the call, not afterwards, so a button that sent its action
    // before updating the title would leave the old text here.
    Q_INVOKABLE void chose(HVPopUpButton* button) { titlesSeen.push_back(button->titleField()->text()); }
    std::vector<QString> titlesSeen;
};

class HVPopUpButtonTest : public ::testing::Test {
  protected:
    // The tags 3, 7 and 9 differ from the indexes 0, 1 and 2, so a mix-up of the two shows: tag 9
    // has to lead to index 2, "This week".
    HVPopUpButtonTest() {
        button.resize(160, 30);
        button.addItem(QStringLiteral("Today"), 3);
        button.addItem(QStringLiteral("Tomorrow"), 7);
        button.addItem(QStringLiteral("This week"), 9);
    }

    // Picks an item the way a user does: through the open list.
    void choose(int index) {
        // The list has to be open first, because the click point is taken from the row's laid-out
        // rectangle. That rectangle is in viewport coordinates, so the click goes to the viewport
        // and not to the list itself.
        button.showPopup();
        QAbstractItemView* list = button.view();
        const QRect item = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    }

    HVPopUpButton button;
    ChoiceReceiver receiver;
};

// Target and action are both set, so the empty record at the end means that changes made in code
// are silent, not that nobody was there to be told.
TEST_F(HVPopUpButtonTest, SelectionInCodeUpdatesTheTitleAndSendsNothing) {
    button.setTarget(&receiver);
    button.setAction("chose");
    EXPECT_EQ(button.titleField()->text(), QStringLiteral("Today"));
    button.selectItemAtIndex(1);
    EXPECT_EQ(button.titleField()->text(), QStringLiteral("Tomorrow"));
    EXPECT_TRUE(button.selectItemWithTag(9));
    EXPECT_EQ(button.titleField()->text(), QStringLiteral("This week"));
    EXPECT_FALSE(button.selectItemWithTag(99));
    button.selectItemWithTitle(QStringLiteral("Today"));
    EXPECT_EQ(button.title(), QStringLiteral("Today"));
    // No item is called "Someday", so setting it as the title adds one: three items become four,
    // and the new one is shown.
    button.setTitle(QStringLiteral("Someday"));
    EXPECT_EQ(button.count(), 4);
    EXPECT_EQ(button.titleField()->text(), QStringLiteral("Someday"));
    EXPECT_TRUE(receiver.titlesSeen.empty());
}

TEST_F(HVPopUpButtonTest, UsersChoiceGoesOnOnlyWithTargetAndAction) {
    struct Case {
        bool target;
        bool action;
        std::size_t calls;
    };
    const std::vector<Case> cases = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " action " << c.action);
        button.setTarget(c.target ? &receiver : nullptr);
        button.setAction(c.action ? QByteArray("chose") : QByteArray());
        // Starts each case from "Today", so that choosing index 2 is a real change. The record is
        // cleared after this selection, which leaves only the user's choice to be counted.
        button.selectItemAtIndex(0);
        receiver.titlesSeen.clear();
        choose(2);
        EXPECT_EQ(button.titleField()->text(), QStringLiteral("This week"));
        // Has to stop the test on a mismatch, since the next check reads element 0 and would run
        // past the end of an empty record.
        ASSERT_EQ(receiver.titlesSeen.size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(receiver.titlesSeen[0], QStringLiteral("This week")) << "title first, then the action";
        }
    }
}

TEST_F(HVPopUpButtonTest, DisabledButtonShowsTheDisabledArrowAndTitle) {
    const QImage enabledArrow = button.arrowImage();
    button.setEnabled(false);
    // The images are compared by their pixels. Enabling the button again has to bring back exactly
    // the first arrow, not merely a different one.
    EXPECT_NE(button.arrowImage(), enabledArrow);
    EXPECT_FALSE(button.titleField()->isEnabled());
    button.setEnabled(true);
    EXPECT_EQ(button.arrowImage(), enabledArrow);
    EXPECT_TRUE(button.titleField()->isEnabled());
}

TEST_F(HVPopUpButtonTest, BorderShowsItsInnerHalfOnly) {
    button.setBorderColor(Qt::red);
    const QImage image = renderWidget(button);
    // The left edge of the visible border falls between columns 4 and 5. Red minus green is 0 for
    // a grey and 255 for pure red, so the margins of 100 and 10 tell border from background and
    // still allow for blended edge pixels.
    const QColor left = image.pixelColor(5, 15);
    EXPECT_GT(left.red(), left.green() + 100) << "inner half of the left border";
    EXPECT_LT(image.pixelColor(4, 15).red() - image.pixelColor(4, 15).green(), 10) << "nothing outside it";
    const QColor right = image.pixelColor(159, 15);
    EXPECT_GT(right.red(), right.green() + 100) << "the right edge lies on the view's edge";
    // The title field stays where the flat drawing leaves room for it.
    EXPECT_EQ(button.titleField()->geometry(), QRect(8, -1, 130, 24));
}

TEST(HVScroller, ThinFlatTrackWithARoundedKnob) {
    HVScroller scroller;
    EXPECT_EQ(scroller.sizeHint().width(), 8);
    EXPECT_EQ(scroller.knobColor(), QColor(0xC2, 0xC2, 0xC2));
    EXPECT_EQ(scroller.backgroundColor(), QColor(Qt::white));
    scroller.resize(8, 100);
    // With a range of 0 to 100, the value 25 puts the knob a quarter of the way along, which is
    // the position the golden image is named after.
    scroller.setRange(0, 100);
    scroller.setPageStep(50);
    scroller.setValue(25);
    EXPECT_TRUE(matchesGolden(renderWidget(scroller), QStringLiteral("hvscroller-quarter")));
}

class FocusRecorder : public KTComboBoxDelegate {
  public:
    void comboBoxBecomeFirstResponder(KTComboBox* box) override { focused.push_back(box); }
    std::vector<KTComboBox*> focused;
};

class KTComboBoxTest : public ::testing::Test {
  protected:
    // Adds twelve items, "5" to "60" in steps of five.
    KTComboBoxTest() {
        for (int minutes = 5; minutes <= 60; minutes += 5)
            box.addItem(QString::number(minutes));
        box.resize(100, 26);
        box.show();
    }

    // Asks the view each time instead of keeping the pointer, because the combo box replaces the
    // scroll bar while these tests run.
    QScrollBar* listScroller() { return box.view()->verticalScrollBar(); }

    // Declared before the box, so it exists when the box is built and outlives it when the fixture
    // is destroyed.
    FakeScheduler scheduler;
    KTComboBox box;
};

TEST_F(KTComboBoxTest, OpenListGetsAThinScrollerShortlyAfterOpening) {
    EXPECT_EQ(box.comboBoxPopUpWindow(), nullptr);
    box.showPopup();
    EXPECT_TRUE(box.isPopUpOpen());
    ASSERT_NE(box.comboBoxPopUpWindow(), nullptr);
    EXPECT_EQ(KTComboBox::findScrollView(box.comboBoxPopUpWindow()), box.view());
    // Straight after opening, the list still has its ordinary scroll bar; the exchange waits until
    // the scheduler has moved on by 0.05 s.
    EXPECT_EQ(qobject_cast<HVScroller*>(listScroller()), nullptr);

    scheduler.advance(0.05);
    QScrollBar* first = listScroller();
    EXPECT_NE(qobject_cast<HVScroller*>(first), nullptr);
    EXPECT_EQ(box.view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    box.hidePopup();
    EXPECT_FALSE(box.isPopUpOpen());
    EXPECT_EQ(box.comboBoxPopUpWindow(), nullptr);

    box.showPopup();
    scheduler.advance(0.05);
    EXPECT_NE(qobject_cast<HVScroller*>(listScroller()), nullptr);
    EXPECT_NE(listScroller(), first) << "a new scroller each opening";
    box.hidePopup();
}

// Closing the list has to make the pending exchange ineffective: when the 0.05 s have passed, the
// ordinary scroll bar must still be there.
TEST_F(KTComboBoxTest, ListClosedBeforeTheDelayKeepsItsScroller) {
    box.showPopup();
    box.hidePopup();
    scheduler.advance(0.05);
    EXPECT_EQ(qobject_cast<HVScroller*>(listScroller()), nullptr);
}

// The search goes one level deep: the window itself, then its direct children. A list view nested
// in another widget is not found, and a null window gives null.
TEST(KTComboBox, FindScrollViewLooksAtTheWindowAndItsDirectChildren) {
    QListView list;
    EXPECT_EQ(KTComboBox::findScrollView(&list), &list);
    QWidget window;
    auto* inner = new QWidget(&window);
    new QListView(inner); // not a direct child
    EXPECT_EQ(KTComboBox::findScrollView(&window), nullptr);
    auto* direct = new QListView(&window);
    EXPECT_EQ(KTComboBox::findScrollView(&window), direct);
    EXPECT_EQ(KTComboBox::findScrollView(nullptr), nullptr);
}

TEST(KTComboBox, TellsItsDelegateOfTheFocus) {
    KTComboBox box;
    FocusRecorder recorder;
    box.setDelegate(&recorder);
    // The event is sent straight to the box, so the test needs neither a shown window nor the real
    // keyboard focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&box, &focusIn);
    EXPECT_EQ(recorder.focused, std::vector<KTComboBox*>{&box});
    // The recorder is declared after the box and so is destroyed first; detaching it keeps the box
    // from holding a pointer to a dead delegate.
    box.setDelegate(nullptr);
}

} // namespace

#include "PopUpButtonTest.moc"
