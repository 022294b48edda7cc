/*
 * Drives the news window, and the port that opens it, with simulated mouse input and checks what
 * is shown, opened and recorded. A test passes JSON items to start(), gets a shown window from
 * open() or builds one itself, acts on its widgets and reads back cells, row heights, pixels and
 * golden images. Work put off to the event loop or the scheduler needs drain() before its result
 * can be checked, and some tests look on both sides of that call. The news center is shared by
 * window and test, so a click in the window shows up in the center's items.
 */
#include "tests/services/ui/NewsWindowFixture.h"

#include "platform/desktop/Appearance.h"
#include "controls/ZKFlatButton.h"
#include "controls/ZKFlatButtonField.h"
#include "services/ui/NewsLoadingIndicator.h"
#include "services/ui/QtNewsWindowPort.h"
#include "services/ui/ZKNewsCellLayout.h"
#include "tests/controls/CutText.h"
#include "tests/controls/GoldenImage.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

namespace {

class NewsWindowTest : public ::testing::Test, protected NewsWindowFixture {
  protected:
    // Three items, newest first: markup-looking texts, three buttons, one read item.
    nlohmann::json threeItems() {
        // The offsets are seconds before now: one hour, three days and nine days. Only "b" sets
        // isNew to false, so "a" and "c" start unread. The three button addresses are an https
        // one, a javascript one and one without a scheme; ButtonsOpenOnlySafeAddresses depends on
        // these kinds and their order.
        return nlohmann::json::array(
            {newsObject(*this, "a", -3600,
                        {{"title", "<b>Spring</b> offer"},
                         {"message", "<img src=file:///etc/passwd> Half price <script>alert(1)</script>"},
                         {"Buttons",
                          {{{"title", "Get it"}, {"url", "https://shop.example/spring"}},
                           {{"title", "<i>Later</i>"}, {"url", "javascript:alert(1)"}},
                           {{"title", "More"}, {"url", "www.more.example"}}}}}),
             newsObject(*this, "b", -86400 * 3, {{"title", "Version 2 is out"}, {"isNew", false}}),
             newsObject(*this, "c", -86400 * 9, {{"title", "Tips for a focused week"}})});
    }
    static QPoint centre(QWidget* widget) { return widget->rect().center(); }
};

TEST_F(NewsWindowTest, AnEmptyListShowsOnlyTheNoNewsTextAndAFailedCheckStopsTheIndicator) {
    start(nlohmann::json::array());
    // Moves the clock one past the update interval before the window exists, so that a check is
    // due when the window is shown.
    scheduler.advance(ZKNewsCenter::kUpdateInterval + 1);
    auto window = std::make_unique<ZKNewsWindowController>(*center, options());
    window->show();
    // The empty list asked for news at once; the service is not set up, so the check fails.
    ASSERT_NE(window->progressIndicator(), nullptr);
    // This has to be read before drain(): the check fails while the pending work runs, and the
    // indicator stops with it.
    EXPECT_TRUE(window->progressIndicator()->isAnimating());
    drain();
    EXPECT_FALSE(window->progressIndicator()->isAnimating());
    EXPECT_FALSE(window->progressIndicator()->isVisible());
    EXPECT_TRUE(window->noNewsField()->isVisible());
    EXPECT_FALSE(window->tableView()->isVisible());
    EXPECT_TRUE(center->isNewsCenterVisible());
    EXPECT_TRUE(matchesGolden(window->grab().toImage(), "news-window-empty"));
}

TEST_F(NewsWindowTest, OpeningExpandsTheFirstItemAndShowsFeedTextsLiterally) {
    start(threeItems());
    auto window = open();
    ASSERT_EQ(window->selectedRow(), 0);
    // Opening selects row 0 and so marks its item read. Row 2 still shows its mark below because
    // nothing has selected it, and row 1 has none because its item came in as read.
    EXPECT_FALSE(center->newsAtIndex(0)->isNew());
    ZKNewsCellView* first = window->cellForRow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->titleField()->text(), "<b>Spring</b> offer");
    EXPECT_EQ(first->titleField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(first->messageField()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(first->messageField()->isVisible());
    EXPECT_FALSE(first->readStateVisible());
    EXPECT_TRUE(window->cellForRow(2)->readStateVisible());
    EXPECT_FALSE(window->cellForRow(1)->readStateVisible());

    const double width = window->tableView()->viewport()->width();
    // A row is 60 high when collapsed; the expanded one adds the detail part for the current
    // viewport width, with its fraction cut off by int(). The width is read after opening because
    // text wraps to it.
    EXPECT_EQ(window->heightOfRow(0), 60 + int(ZKNewsCellView::datailPartHeightForNews(*center->newsAtIndex(0), width)));
    EXPECT_EQ(window->heightOfRow(1), 60);
    const auto& buttons = first->actionsView()->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    const double containerWidth = first->actionsView()->width();
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(buttons[std::size_t(index)]->geometry(),
                  ZKNewsCellLayout::rectForButton(std::size_t(index), 3, containerWidth).toRect());
    // The markup in the title must come through as typed, as it does for the item's title above.
    EXPECT_EQ(buttons[1]->buttonTitle(), "<i>Later</i>");
    const QImage drawn = window->grab().toImage();
    // Both points lie 5 pixels in from the right edge. The first is 2 pixels above the bottom of
    // row 0, which has the selection colour; the second is 30 pixels below it, halfway down the 60
    // pixel row 1, which stays white.
    EXPECT_EQ(drawn.pixelColor(first->width() - 5, first->height() - 2), QColor(0xEE, 0xF5, 0xFA));
    EXPECT_EQ(drawn.pixelColor(first->width() - 5, first->height() + 30), QColor(Qt::white));
    EXPECT_TRUE(matchesGolden(drawn, "news-window-three-items"));
}

// A long button title from the feed was cut mid-letter at the button's edges. Now long feed texts
// wrap or end in "…", and the button shows the whole title as its tool tip.
TEST_F(NewsWindowTest, LongFeedTextsAreNotCutOff) {
    // 120 letters without a space give word wrapping no place to break, so this covers the case
    // that wrapping at spaces alone cannot handle.
    const std::string longWord(120, 'W');
    start(nlohmann::json::array(
        {newsObject(*this, "a", -3600,
                    {{"title", "A very long title about the spring release and everything that comes with it " + longWord},
                     {"message", "Half price for everyone who reads this long message to its very end " + longWord},
                     {"Buttons", {{{"title", "Get the whole offer with every extra included"}, {"url", "https://shop.example"}}}}}),
         newsObject(*this, "b", -86400 * 300, {{"title", longWord}})}));
    auto window = open();
    EXPECT_EQ(textsCutOff(*window), std::vector<std::string>{});
    const auto& buttons = window->cellForRow(0)->actionsView()->buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(buttons[0]->titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(buttons[0]->toolTip(), "Get the whole offer with every extra included");
}

// The news window stayed white with dark text in the dark look, also when the look changed while it
// was open.
TEST_F(NewsWindowTest, TheListTurnsDarkWhileOpen) {
    // The look belongs to the whole process, so it must go back to light even when an ASSERT
    // leaves the test early; otherwise later golden images would be drawn dark. Declared before
    // the window, the guard runs after the window is gone.
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    start(threeItems());
    auto window = open();
    Appearance::instance().setMode(Appearance::Mode::Dark);
    drain();
    const QImage drawn = window->grab().toImage();
    // Row 0 is selected and expanded, row 1 is neither, so both backgrounds are covered.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        ZKNewsCellView* cell = window->cellForRow(row);
        ASSERT_NE(cell, nullptr);
        // The cell's point is mapped to window coordinates because the picture is of the whole
        // window. Lightness runs from 0 to 255: below 100 counts as dark here, and above 140 as
        // light for the text.
        EXPECT_LT(drawn.pixelColor(cell->mapTo(window.get(), QPoint(cell->width() - 5, 2))).lightness(), 100)
            << "a dark row";
        EXPECT_GT(cell->titleField()->palette().color(QPalette::WindowText).lightness(), 140);
    }
    // Takes a point 2 pixels above the list's lower end, where no row reaches, since an empty part
    // of the list is painted apart from the cells.
    EXPECT_LT(drawn.pixelColor(window->width() / 2, window->tableView()->height() - 2).lightness(), 100)
        << "a dark list under the rows";
}

TEST_F(NewsWindowTest, ClickingAnotherRowMovesTheExpansionAndMarksItRead) {
    start(threeItems());
    auto window = open();
    // Checks the model's signals and indexes from here on and aborts the run on the first
    // inconsistency. It is attached before the click so that the change of selection is covered.
    QAbstractItemModelTester tester(window->tableView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The click lands on the title label inside the cell, so the row must react to a click on its
    // child widgets too.
    QTest::mouseClick(window->cellForRow(2)->titleField(), Qt::LeftButton);
    drain();
    EXPECT_EQ(window->selectedRow(), 2);
    EXPECT_EQ(window->heightOfRow(0), 60);
    EXPECT_GT(window->heightOfRow(2), 60);
    EXPECT_FALSE(center->newsAtIndex(2)->isNew());
    EXPECT_FALSE(window->cellForRow(2)->readStateVisible());
    EXPECT_TRUE(window->cellForRow(2)->isSelected());
    EXPECT_FALSE(window->cellForRow(0)->isSelected());
    // Reading an item changes its state but not its place in the list.
    EXPECT_EQ(listString(*center->data()), "a b c");
}

TEST_F(NewsWindowTest, ButtonsOpenOnlySafeAddresses) {
    start(threeItems());
    auto window = open();
    const auto& buttons = window->cellForRow(0)->actionsView()->buttons();
    for (ZKFlatButton* button : buttons) QTest::mouseClick(button, Qt::LeftButton);
    drain();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://shop.example/spring", "https://www.more.example"}));
}

TEST_F(NewsWindowTest, OnlyRowsInViewHoldACell) {
    nlohmann::json items = nlohmann::json::array();
    // Each item is an hour older than the one before, so "n0" is row 0 and "n19" is row 19. Even
    // collapsed, 20 rows of 60 need 1200 pixels, more than the window shows.
    for (int index = 0; index < 20; ++index) items.push_back(newsObject(*this, "n" + std::to_string(index), -3600.0 * (index + 1)));
    start(items);
    auto window = open();
    EXPECT_NE(window->cellForRow(0), nullptr);
    EXPECT_EQ(window->cellForRow(19), nullptr);
    QScrollBar* scroller = window->tableView()->verticalScrollBar();
    scroller->setValue(scroller->maximum());
    drain();
    // Row 0 had a cell before the scroll, so a null here shows that the cell was given up and not
    // just hidden.
    EXPECT_EQ(window->cellForRow(0), nullptr);
    ASSERT_NE(window->cellForRow(19), nullptr);
    EXPECT_EQ(window->cellForRow(19)->titleField()->text(), "Tn19");
}

// Each row in view kept its item's picture whole, up to 64 MB: a feed of large pictures took
// gigabytes as the user scrolled.
TEST_F(NewsWindowTest, ARowKeepsItsPictureAtTheIconsSize) {
    // At 4 bytes a pixel this picture takes 4096 x 2048 x 4 = 32 MB unpacked. Scaled to a width of
    // 40 it shrinks by 102.4, which makes the height 20 and keeps the 2:1 shape.
    QImage large(4096, 2048, QImage::Format_ARGB32);
    large.fill(QColor(0x20, 0x80, 0xC0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(large.save(&buffer, "PNG"));
    start(nlohmann::json::array({newsObject(*this, "a", -3600, {{"image", png.toBase64().toStdString()}})}));
    auto window = open();
    ASSERT_NE(window->cellForRow(0), nullptr);
    const QImage& icon = window->cellForRow(0)->icon();
    EXPECT_EQ(icon.size(), QSize(40, 20));
    // PNG loses nothing and the picture has one colour, so scaling must leave the middle pixel
    // exactly as it was.
    EXPECT_EQ(icon.pixelColor(20, 10), QColor(0x20, 0x80, 0xC0));
}

TEST_F(NewsWindowTest, SubscribeRunsAfterTheClickAndShowsThePressedLook) {
    start(threeItems());
    auto window = open();
    ZKSubscribeButton* subscribe = window->subscribeButton();
    EXPECT_STREQ(subscribe->iconName(), "subscribe_white");
    // Press and release both fall on the centre; a release outside the button would not count as a
    // click.
    QTest::mousePress(subscribe, Qt::LeftButton, {}, centre(subscribe));
    EXPECT_STREQ(subscribe->iconName(), "subscribe_1");
    EXPECT_TRUE(matchesGolden(subscribe->grab().toImage(), "news-subscribe-pressed"));
    QTest::mouseRelease(subscribe, Qt::LeftButton, {}, centre(subscribe));
    EXPECT_STREQ(subscribe->iconName(), "subscribe_white");
    // The button already looks released, but the action waits for the event loop: the count goes
    // from 0 to 1 only through drain().
    EXPECT_EQ(subscribes, 0);
    drain();
    EXPECT_EQ(subscribes, 1);
}

TEST_F(NewsWindowTest, ThePortKeepsOneWindowAndClosingLetsTheNextOpen) {
    QtNewsWindowPort port(options());
    start(threeItems(), &port);
    EXPECT_TRUE(center->openNewsWindowFrom("Badge"));
    ZKNewsWindowController* first = port.window();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(center->openNewsWindowFrom("Badge"));
    EXPECT_EQ(port.window(), first);
    // The window is deleted from the event loop, not inside close(), so drain() must come before
    // the checks. After that `first` dangles and must not be used.
    first->close();
    drain();
    EXPECT_FALSE(center->isNewsCenterVisible());
    EXPECT_EQ(port.window(), nullptr); // deleted on close
    EXPECT_TRUE(center->openNewsWindowFrom("Push"));
    EXPECT_TRUE(center->isNewsCenterVisible());
}

} // namespace
