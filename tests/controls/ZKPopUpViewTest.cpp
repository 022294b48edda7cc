/*
 * Drives a pop-up view through real mouse and key events and checks what it shows and what it
 * reports. One object supplies the titles and records each report as a line of text, so a test
 * changes the titles, tells the view to read them again with updateContent() or a new selection,
 * acts, and compares the recorded lines. Delays run on a fake scheduler that moves only when a
 * test advances it, and alerts go to a fake port. Slides are moved by setting their animation's
 * time, apart from one case that waits in real time.
 */
#include "controls/ZKPopUpView.h"

#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpListModel.h"
#include "controls/ZKPopUpTitleField.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "tests/controls/PixelCount.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Data source and delegate in one. Reports become lines such as "select 1", "add Plan" or "rename
// 0 Review notes", so one comparison covers which calls came, in what order and with what values.
class Elements : public ZKPopUpViewDataSource, public ZKPopUpViewDelegate {
  public:
    qint64 numberElementsforPopUpView(ZKPopUpView*) override { return static_cast<qint64>(titles.size()); }
    // QStringList::at() requires an index inside the list, so the view must not ask for a title
    // past the end.
    QString popUpViewElementWithIndex(ZKPopUpView*, qint64 index) override { return titles.at(index); }
    // Details may be fewer than titles; an element without one gets an empty string.
    QString popUpViewElementDetailsWithIndex(ZKPopUpView*, qint64 index) override {
        return index < static_cast<qint64>(details.size()) ? details.at(index) : QString();
    }
    bool enabledAddAction() override { return addAction; }
    bool enabledResetFiltersAction() override { return resetAction; }

    void popUpViewDidSelectElementWithIndex(ZKPopUpView*, qint64 index) override {
        events.push_back("select " + QString::number(index));
    }
    void popUpViewAddNewElementsWithTitle(ZKPopUpView*, const QString& title) override {
        events.push_back("add " + title);
    }
    void endEditingElementWithIndexNewTitle(qint64 index, const QString& title) override {
        events.push_back("rename " + QString::number(index) + " " + title);
    }
    // Answers yes before returning, unless a test holds the answer. The view therefore has to cope
    // with a completion that runs inside its own call as well as with one that comes much later.
    void shouldAddNewElementPopUpViewCompletion(ZKPopUpView*, std::function<void(bool)> completion) override {
        if (holdAddAnswer)
            heldAddAnswer = std::move(completion);
        else
            completion(true);
    }

    QStringList titles;
    QStringList details;
    bool addAction = false;
    bool resetAction = false;
    // Holds the answer to "add?" for the test to give later.
    bool holdAddAnswer = false;
    std::function<void(bool)> heldAddAnswer;
    QStringList events;
};

class ZKPopUpViewTest : public ::testing::Test {
  protected:
    // The data source is set before updateContent() reads from it, and the selection comes last,
    // so each test starts with "Write report" shown and no report recorded.
    void SetUp() override {
        elements.titles = {"Write report", "Review"};
        view.resize(200, 30);
        view.setDataSource(&elements);
        view.setDelegate(&elements);
        view.updateContent();
        view.setIndexOfSelectElement(0);
        view.show();
    }

    void click() { QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 15)); }
    // The first click comes separately, so an opening of the list is already pending when the
    // double click arrives and has to be called off.
    void doubleClick() {
        click();
        QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(60, 15));
    }
    // The keys go into whatever the title field holds, so a test that replaces a title clears it
    // or selects it all first.
    void type(const QString& text, Qt::Key end = Qt::Key_Return) {
        QTest::keyClicks(view.titleField(), text);
        QTest::keyClick(view.titleField(), end);
    }
    // Gives the rows as one string, with "-" for a separator: two elements and a command read
    // "Write report|Review|-|Add Task".
    QString menuShape() {
        const ZKPopUpListModel& rows = *view.dropList()->model();
        QStringList items;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex index = rows.index(row);
            const bool separator = index.data(ZKPopUpListModel::KindRole) == ZKPopUpListModel::Separator;
            items << (separator ? "-" : index.data().toString());
        }
        return items.join('|');
    }

    // Members are destroyed in reverse order, so the view goes first, while the elements it points
    // to and both fakes still exist. Keep the view last.
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    Elements elements;
    ZKPopUpView view;
};

TEST_F(ZKPopUpViewTest, LongTitlesShrinkOnePointAtATimeDownTo12) {
    EXPECT_EQ(view.titleField()->title().size, 16);

    // Selecting the index that is already selected still reads the title again and measures it
    // anew; the tests below rely on this after changing a title in place.
    elements.titles[0] = QString(60, 'W');
    view.setIndexOfSelectElement(0);
    EXPECT_EQ(view.titleField()->title().size, 12);

    // One letter more than fits at 16 points fits at 15.
    const double room = view.titleField()->width() - 10;
    // The loop adds letters until the title is wider than the room at 16 points, so it ends
    // exactly one letter too long. One step down must then be enough; a larger step would give
    // less than 15.
    const QFontMetricsF at16(resizedFont(view.font(), 16));
    QString title;
    while (at16.horizontalAdvance(title) <= room)
        title += 'a';
    elements.titles[0] = title;
    view.setIndexOfSelectElement(0);
    EXPECT_EQ(view.titleField()->title().size, 15);

    // The limit of 12 holds only for shrinking. A font that starts at 11 is already below it and
    // must be neither shrunk nor raised to 12.
    view.setFont(namedFont("HelveticaNeue", 11));
    elements.titles[0] = QString(60, 'W');
    view.setIndexOfSelectElement(0);
    EXPECT_EQ(view.titleField()->title().size, 11) << "a small font is never shrunk";
}

// A size set before the view was first shown left the title field at its old width: titles were
// measured against it until a second selection.
TEST_F(ZKPopUpViewTest, TitlesAreMeasuredAgainstTheLaidOutWidthBeforeTheViewShows) {
    struct Case {
        const char* name;
        QString title;
        double size;
    };
    const std::vector<Case> cases = {{"fits", "Write report", 16}, {"long", QString(60, 'W'), 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKPopUpView fresh;
        fresh.resize(240, 30);
        Elements source;
        source.titles = {c.title, "Review"};
        fresh.setDataSource(&source);
        fresh.updateContent();
        fresh.setIndexOfSelectElement(0);
        // Checked before show(), so the size must come from the width set by resize(). The field
        // gets the view's width less 30, 240 - 30 = 210, as the check after show() confirms.
        EXPECT_EQ(fresh.titleField()->title().size, c.size);
        fresh.show();
        EXPECT_EQ(fresh.titleField()->width(), 210);
    }
}

// A view laid out by its window gets its width only when it shows: the title kept the size measured
// against the width before, at 16 points and truncated instead of shrunk.
TEST_F(ZKPopUpViewTest, TitlesAreMeasuredAgainstTheWidthALayoutGives) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* laidOut = new ZKPopUpView;
    row->addWidget(laidOut);
    Elements source;
    source.titles = {QString(30, 'W'), "Review"};
    laidOut->setDataSource(&source);
    laidOut->updateContent();
    laidOut->setIndexOfSelectElement(0);
    window.resize(240, 30);
    window.show();
    // The layout gives the view its 240 points only when the window shows, after the title was
    // first measured. Nothing selects again here, so the resize itself has to trigger the new
    // measurement.
    QApplication::processEvents();
    ASSERT_EQ(laidOut->width(), 240);
    EXPECT_EQ(laidOut->titleField()->title().size, 12);
}

// With the title truncated in the middle, the details lost their light grey and were drawn in the
// title's colour.
TEST_F(ZKPopUpViewTest, TruncatedTitleKeepsItsDetailsLightGrey) {
    // Blue sets the title apart from the grey details, so the colour of a pixel tells which of the
    // two it belongs to.
    view.setTextColor(Qt::blue);
    elements.titles[0] = QString(80, 'W');
    elements.details = {"2/4"};
    view.setIndexOfSelectElement(0);
    const QImage image = view.titleField()->grab().toImage();
    ASSERT_TRUE(view.titleField()->text().endsWith("2/4"));
    // The rightmost ink is the details' last figure.
    int right = -1;
    // Scans columns from the right and stops at the first that holds a pixel other than white. If
    // the image is blank, right stays -1 and the assertion below ends the test before the copies
    // use it.
    for (int x = image.width() - 1; x >= 0 && right < 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white)) right = x;
    ASSERT_GT(right, 0);
    const QImage details = image.copy(right - 6, 0, 7, image.height());
    EXPECT_GT(pixelsNear(details, lightGrayColor(), 8), 0);
    // Stops 30 columns short of the last ink to leave the details out; what remains is title,
    // which must hold no light grey.
    EXPECT_EQ(pixelsNear(image.copy(0, 0, right - 30, image.height()), lightGrayColor(), 8), 0);
    for (int y = 0; y < details.height(); ++y)
        for (int x = 0; x < details.width(); ++x) {
            // Grey and white have equal red and blue, also where edges are blended, while blue
            // text on white has more blue than red. The margin of 2 allows for rounding.
            const QColor pixel = details.pixelColor(x, y);
            EXPECT_LE(pixel.blue() - pixel.red(), 2) << "no title colour in the details";
        }
}

TEST_F(ZKPopUpViewTest, DetailsFollowTheTitleAfterOneSpace) {
    elements.details = {"3/4"};
    view.setIndexOfSelectElement(0);
    EXPECT_EQ(view.titleField()->text(), "Write report 3/4");
    EXPECT_EQ(view.toolTip(), "Write report 3/4");
}

// One separator divides the elements from the commands, however many commands there are: adding
// "Add Task" puts it before "Reset Filters" without a second "-".
TEST_F(ZKPopUpViewTest, MenuCommandsAndTheirSeparators) {
    elements.resetAction = true;
    view.updateContent();
    EXPECT_EQ(menuShape(), "Write report|Review|-|Reset Filters");
    elements.addAction = true;
    view.updateContent();
    EXPECT_EQ(menuShape(), "Write report|Review|-|Add Task|Reset Filters");

    view.dropList()->activate(1);
    EXPECT_EQ(view.indexOfSelectElement(), 1);
    EXPECT_EQ(elements.events, QStringList{"select 1"});
}

TEST_F(ZKPopUpViewTest, ALongTitleIsCutInItsMiddleSoTheListFitsTheScreen) {
    const QString title = "Start " + QString(3000, 'x') + " end";
    elements.titles = {title, "Review"};
    elements.addAction = true;
    view.updateContent();
    view.showDropList();
    ZKPopUpList& list = *view.dropList();
    // The list is at least as wide as the view and at most as wide as the screen's free area. The
    // cut is for drawing only: the row's tool tip still holds all 3,000 letters.
    EXPECT_LE(list.width(), view.screen()->availableGeometry().width());
    EXPECT_GE(list.width(), view.width());
    EXPECT_TRUE(list.model()->index(0).data(Qt::ToolTipRole).toString().contains(QString(3000, 'x')));
    list.hide();
}

// The drop list filled a menu with one item per element when it opened: 10,000 tasks kept the main
// thread busy for a quarter of a second at each opening.
TEST_F(ZKPopUpViewTest, AnOpenListAsksOnlyForTheTitlesItDrawsWithTheSelectedOneInSight) {
    struct Counting : Elements {
        QString popUpViewElementWithIndex(ZKPopUpView* view, qint64 index) override {
            ++asked;
            return Elements::popUpViewElementWithIndex(view, index);
        }
        int asked = 0;
    } many;
    for (int i = 0; i < 10'000; ++i) many.titles << "Task " + QString::number(i);
    view.setDataSource(&many);
    view.setIndexOfSelectElement(5'000);
    view.updateContent();
    // Selecting and updating may ask for titles too. The count restarts here so that it covers
    // only the opening and the drawing.
    many.asked = 0;
    view.showDropList();
    ZKPopUpList& list = *view.dropList();
    list.grab(); // draws the rows in sight
    EXPECT_GT(many.asked, 0);
    // The limit leaves room for more than one request per visible row, yet fails at once if the
    // list walks through all 10,000 elements.
    EXPECT_LT(many.asked, 200);
    EXPECT_EQ(list.listView()->currentIndex().row(), 5'000);
    EXPECT_TRUE(list.model()->index(5'000).data(ZKPopUpListModel::CheckedRole).toBool());
    EXPECT_FALSE(list.model()->index(4'999).data(ZKPopUpListModel::CheckedRole).toBool());
    EXPECT_FALSE(list.globalRowRect(5'000).isEmpty()) << "in sight";
    list.hide();
    // The local source ends with this test body, before the view does, so the view is given the
    // fixture's source again.
    view.setDataSource(&elements);
}

TEST_F(ZKPopUpViewTest, KeysMoveOverTheRowsThatCanBeChosenAndChooseOrRunACommand) {
    elements.titles = {"Write report", "Review", "Plan"};
    elements.addAction = true; // rows: three elements, a separator, "Add Task"
    view.updateContent();
    struct Case {
        const char* name;
        std::vector<QKeyCombination> keys;
        QStringList events;
        bool entry = false;
    };
    // Each case starts on row 1 of 0 to 4, where 3 is the separator. Down goes to 2, then skips to
    // 4, and a third Down stays there, so Return runs "Add Task". Up stops at row 0 in the same
    // way instead of wrapping round.
    const std::vector<Case> cases = {
        {"down and return", {Qt::Key_Down, Qt::Key_Return}, {"select 2"}},
        {"up from the first stays on it", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Enter}, {"select 0"}},
        {"down past the separator to the command", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {},
         true},
        {"the command's shortcut", {Qt::CTRL | Qt::Key_N}, {}, true},
        {"escape chooses nothing", {Qt::Key_Down, Qt::Key_Escape}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, so the reports are cleared and the selection is put back to 1
        // before each.
        elements.events.clear();
        view.setIndexOfSelectElement(1);
        view.showDropList();
        ZKPopUpList& list = *view.dropList();
        ASSERT_TRUE(list.isVisible());
        ASSERT_EQ(list.listView()->currentIndex().row(), 1) << "the checked element is current";
        // The keys go to the inner list view, since that is the widget that handles the rows.
        for (const QKeyCombination key : c.keys)
            QTest::keyClick(list.listView(), key.key(), key.keyboardModifiers());
        EXPECT_FALSE(list.isVisible());
        EXPECT_FALSE(view.isDrop());
        EXPECT_EQ(elements.events, c.events);
        EXPECT_EQ(view.isEditingTitle(), c.entry);
        if (view.isEditingTitle()) view.stopTitleEditing(); // blank: dropped
    }
}

TEST_F(ZKPopUpViewTest, AChangeOfTheElementsClosesAnOpenListAndTheNextShowsThem) {
    view.showDropList();
    ASSERT_TRUE(view.dropList()->isVisible());
    elements.titles = {"Plan"};
    elements.titles << "Call";
    view.updateContent();
    EXPECT_FALSE(view.dropList()->isVisible()) << "its rows are not the data source's any more";
    EXPECT_FALSE(view.isDrop());
    EXPECT_TRUE(elements.events.isEmpty());
    EXPECT_EQ(menuShape(), "Plan|Call");
}

TEST_F(ZKPopUpViewTest, OneElementOffersEntryAndAClickStartsIt) {
    elements.titles = {"Only"};
    view.updateContent();
    EXPECT_FALSE(view.placeHolderString()->isHidden());
    EXPECT_EQ(view.placeHolderString()->text(), "Enter task name...");
    EXPECT_TRUE(view.titleField()->isHidden());

    // With a single element there is no list to choose from, so entry starts on the click itself,
    // without the 0.2 second wait. The text is then reported as an addition, not as a rename of
    // element 0.
    click();
    EXPECT_TRUE(view.isEditingTitle());
    EXPECT_FALSE(view.titleField()->isHidden());
    EXPECT_TRUE(view.titleField()->text().isEmpty());
    type("New task");
    EXPECT_EQ(elements.events, QStringList{"add New task"});
}

TEST_F(ZKPopUpViewTest, OneClickOpensTheListAfterPointTwoSeconds) {
    click();
    // 0.19 seconds is just short of the delay and the next 0.01 completes it, which pins the delay
    // from both sides. Hiding the list by any route must also reset isDrop().
    scheduler.advance(0.19);
    EXPECT_FALSE(view.isDrop());
    scheduler.advance(0.01);
    EXPECT_TRUE(view.isDrop());
    EXPECT_TRUE(view.dropList()->isVisible());
    view.dropList()->hide();
    EXPECT_FALSE(view.isDrop());
}

TEST_F(ZKPopUpViewTest, DoubleClickOnAnEditableViewRenamesInsteadOfOpening) {
    view.setEditable(true);
    doubleClick();
    // Runs well past the 0.2 seconds after which the first click would have opened the list.
    scheduler.advance(0.5);
    EXPECT_FALSE(view.isDrop());
    ASSERT_TRUE(view.isEditingTitle());
    EXPECT_EQ(view.titleField()->text(), "Write report");
    view.titleField()->clear();
    type("Write summary");
    EXPECT_EQ(elements.events, QStringList{"rename 0 Write summary"});
}

// Entry offered while the view had a single element (a list still loading) left the view set to
// add: a double click on a title shown later, a new title and Return added an element instead of
// renaming the shown one. An "add?" answered only after a rename began made it an add as well.
TEST_F(ZKPopUpViewTest, ADoubleClickRenamesWhateverEntryWasOfferedOrAskedForBefore) {
    view.setEditable(true);
    const QStringList loaded = elements.titles;
    // A single element offers entry, then the full list takes the offer back without anything
    // being typed. The double click that follows must start from a clean rename.
    elements.titles = {"Only"};
    view.updateContent();
    ASSERT_FALSE(view.placeHolderString()->isHidden());
    elements.titles = loaded;
    view.updateContent();
    view.setIndexOfSelectElement(0);
    ASSERT_TRUE(view.placeHolderString()->isHidden());

    doubleClick();
    view.titleField()->selectAll();
    type("Write summary");
    EXPECT_EQ(elements.events, QStringList{"rename 0 Write summary"});

    elements.holdAddAnswer = true;
    view.addNewElement();
    ASSERT_TRUE(elements.heldAddAnswer);
    doubleClick();
    ASSERT_TRUE(view.isEditingTitle());
    // The yes arrives while the rename is open. It must not turn the rename into an addition, so
    // Return still reports "rename 0".
    elements.heldAddAnswer(true);
    view.titleField()->selectAll();
    type("Review notes");
    EXPECT_EQ(elements.events, (QStringList{"rename 0 Write summary", "rename 0 Review notes"}));

    // "Add Task" still adds.
    elements.holdAddAnswer = false;
    view.addNewElement();
    type("Plan");
    EXPECT_EQ(elements.events.last(), "add Plan");
}

TEST_F(ZKPopUpViewTest, DoubleClickDoesNotRenameOther) {
    view.setEditable(true);
    // The title "Other" blocks renaming even in an editable view. The double click still calls off
    // the pending list, so neither the editor nor the list opens.
    elements.titles[0] = "Other";
    view.setIndexOfSelectElement(0);
    doubleClick();
    scheduler.advance(0.5);
    EXPECT_FALSE(view.isEditingTitle());
    EXPECT_FALSE(view.isDrop());
}

TEST_F(ZKPopUpViewTest, BlankNewEntryIsDroppedSilently) {
    view.addNewElement();
    ASSERT_TRUE(view.isEditingTitle());
    type(" \t ");
    EXPECT_FALSE(view.isEditingTitle());
    EXPECT_TRUE(elements.events.isEmpty());
    EXPECT_TRUE(alerts.shown().empty());
    // Nothing was added, so the field goes back to the title of the selected element.
    EXPECT_EQ(view.titleField()->text(), "Write report");
}

TEST_F(ZKPopUpViewTest, BlankRenameAlertsAndReopensAfterPointOneSeconds) {
    view.setEditable(true);
    doubleClick();
    view.titleField()->clear();
    type("  ");
    EXPECT_FALSE(view.isEditingTitle());
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Please enter the task name.");
    // Unlike a blank new entry, a blank rename is refused with an alert. Editing closes first and
    // opens again 0.1 seconds later, here 0.09 + 0.01, without a report to the delegate.
    scheduler.advance(0.09);
    EXPECT_FALSE(view.isEditingTitle());
    scheduler.advance(0.01);
    EXPECT_TRUE(view.isEditingTitle());
    EXPECT_TRUE(elements.events.isEmpty());
}

// Tab and Shift+Tab ended nothing where no other widget took the keyboard.
TEST_F(ZKPopUpViewTest, EscapeAndTabCommitTheEntryLikeReturn) {
    for (const Qt::Key end : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(QKeySequence(end).toString().toStdString());
        elements.events.clear();
        view.addNewElement();
        // Escape counts as a commit here, not as a cancel: the typed text is reported as it is
        // with Return.
        type("Plan week", end);
        EXPECT_EQ(elements.events, QStringList{"add Plan week"});
        EXPECT_FALSE(view.isEditingTitle());
    }
}

TEST_F(ZKPopUpViewTest, SelectingFromOutsideDuringABlankEntryAlertsAndKeepsIt) {
    view.addNewElement();
    QTest::keyClicks(view.titleField(), "   ");
    // An optional tells a completion that was never called from one called with false. The refusal
    // must arrive before the call returns, and the selection stays at 0.
    std::optional<bool> answer;
    view.setIndexOfElementWithAnimationCompletionHandler(1, false, [&](bool done) { answer = done; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(alerts.shown().size(), 1u);
    EXPECT_TRUE(view.isEditingTitle());
    EXPECT_EQ(view.indexOfSelectElement(), 0);
}

TEST_F(ZKPopUpViewTest, AnimatedSelectionCompletesWhenTheTitleHasSlidAway) {
    std::optional<bool> answer;
    view.setIndexOfElementWithAnimationCompletionHandler(1, true, [&](bool done) { answer = done; });
    QPropertyAnimation* slide = view.titleSlideAnimation();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 500);
    EXPECT_EQ(slide->endValue().toPoint().y() - slide->startValue().toPoint().y(), -30) << "up by the height";
    // Setting the time moves the slide without waiting. Halfway, nothing may be reported yet; the
    // completion belongs to the end at 500 ms.
    slide->setCurrentTime(250);
    EXPECT_FALSE(answer.has_value());
    slide->setCurrentTime(500);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(view.indexOfSelectElement(), 1);
    EXPECT_EQ(view.titleField()->text(), "Review");
}

// A second animated selection while the first slid away dropped the first completion.
TEST_F(ZKPopUpViewTest, EveryAnimatedSelectionCompletesOnce) {
    int first = 0;
    int second = 0;
    view.setIndexOfElementWithAnimationCompletionHandler(1, true, [&](bool done) { first += done; });
    view.titleSlideAnimation()->setCurrentTime(100);
    // Starting the second slide lands the first, whose completion runs inside this call. Adding
    // the bool counts only completions given true, so a repeated one would show as 2.
    view.setIndexOfElementWithAnimationCompletionHandler(0, true, [&](bool done) { second += done; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    view.titleSlideAnimation()->setCurrentTime(500);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(view.indexOfSelectElement(), 0);
}

// A completion that started another animated selection lost that selection's completion when a
// further call landed the slides (and the running slide was deleted from inside its own signal).
TEST_F(ZKPopUpViewTest, SelectionsStartedFromACompletionCompleteToo) {
    int first = 0;
    int chained = 0;
    int last = 0;
    view.setIndexOfElementWithAnimationCompletionHandler(1, true, [&](bool done) {
        first += done;
        view.setIndexOfElementWithAnimationCompletionHandler(0, true, [&](bool done) { chained += done; });
    });
    view.titleSlideAnimation()->setCurrentTime(100);
    // This call lands the slide to 1, whose completion starts a slide to 0. That new slide has to
    // land as well before this selection starts its own, so first and chained are both 1 on return
    // while last is still 0.
    view.setIndexOfElementWithAnimationCompletionHandler(1, true, [&](bool done) { last += done; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(last, 0);
    view.titleSlideAnimation()->setCurrentTime(500);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(view.indexOfSelectElement(), 1);

    // Started from the completion of a slide that ended by itself.
    view.setIndexOfElementWithAnimationCompletionHandler(0, true, [&](bool) {
        view.setIndexOfElementWithAnimationCompletionHandler(1, true, [&](bool done) { chained += done; });
    });
    view.titleSlideAnimation()->setCurrentTime(500);
    // The completion has replaced the slide that just ended, so the animation is fetched again;
    // the pointer from before belongs to the finished one. Landing the new slide raises chained
    // from 1 to 2.
    ASSERT_NE(view.titleSlideAnimation(), nullptr);
    view.titleSlideAnimation()->setCurrentTime(500);
    EXPECT_EQ(chained, 2);
}

// A selection made while an animated one slid away was undone when the slide landed 0.5 s later:
// the view showed the old element while the delegate had been told the new one.
TEST_F(ZKPopUpViewTest, EverySelectionDuringASlideLandsItFirst) {
    elements.titles = {"Write report", "Review", "Plan"};
    view.updateContent();
    struct Case {
        const char* name;
        std::function<void(ZKPopUpView&)> select;
    };
    // Three ways to select element 2 while a slide to element 1 is running. Each has to finish
    // that slide and its completion before it applies its own choice.
    const Case cases[] = {
        {"plain", [](ZKPopUpView& v) { v.setIndexOfSelectElement(2); }},
        {"not animated",
         [](ZKPopUpView& v) { v.setIndexOfElementWithAnimationCompletionHandler(2, false, {}); }},
        {"from the menu", [](ZKPopUpView& v) { v.selectItem(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setIndexOfSelectElement(0);
        int completed = 0;
        view.setIndexOfElementWithAnimationCompletionHandler(1, true, [&](bool done) { completed += done; });
        QPointer<QPropertyAnimation> slide = view.titleSlideAnimation();
        slide->setCurrentTime(100);
        c.select(view);
        EXPECT_EQ(completed, 1) << "the slide landed first";
        // Waits in real time for longer than the 500 ms slide, so a landing left over from it
        // would have put element 1 back by now.
        QTest::qWait(600);
        EXPECT_EQ(view.indexOfSelectElement(), 2);
        EXPECT_EQ(view.titleField()->text(), "Plan");
    }
}

// The tool tip asked the data source for the selected element even where the index lay past the
// end (QList::at past the end).
TEST_F(ZKPopUpViewTest, ASelectionPastTheEndAsksTheDataSourceForNothing) {
    // The index is kept although only two elements exist, so the view has to compare it with the
    // number of elements before it asks for a title or a tool tip.
    view.setIndexOfSelectElement(5);
    EXPECT_EQ(view.indexOfSelectElement(), 5);
    EXPECT_EQ(view.toolTip(), "");
}

// A rename of a title past the line edit's 32,767 characters reported the title cut there.
TEST_F(ZKPopUpViewTest, UnchangedRenameOfAVeryLongTitleKeepsItWhole) {
    elements.titles[0] = QString(40'000, 'a');
    view.setEditable(true);
    view.setIndexOfSelectElement(0);
    doubleClick();
    ASSERT_TRUE(view.isEditingTitle());
    // The line edit can hold only the first 32,767 of the 40,000 letters, so its text alone cannot
    // give the title back. With nothing typed, the report must carry the element's own title.
    QTest::keyClick(view.titleField(), Qt::Key_Return);
    EXPECT_EQ(elements.events, QStringList{"rename 0 " + elements.titles[0]});
}

} // namespace
