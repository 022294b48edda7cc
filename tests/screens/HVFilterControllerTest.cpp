/*
 * Exercises a live filter panel with sent mouse and key events, then checks the filter it edits,
 * the geometry of its controls and its rendered pixels. The fixture is the panel's data source and
 * hands out its own filter object, so a test can click a row and read the result straight from
 * that object. The clock, calendar, application context and tags are put in place before the panel
 * is built, because the first update and the drawn dates draw on them.
 */
#include "screens/HVFilterController.h"

#include "controls/ZKCDatePicker.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Clock.h"
#include "screens/HVFilterTable.h"
#include "screens/HVTagsBackView.h"
#include "screens/HVTitleButton.h"
#include "screens/logic/HVFilterControllerDataSource.h"
#include "tasks/HVFilterObject.h"
#include "tests/controls/GoldenImage.h"
#include "tests/controls/PixelCount.h"
#include "tests/controls/input/InputTestSupport.h"
#include "tests/support/FakeApplicationContext.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/tasks/TagTitles.h"
#include "tests/tasks/TagsDataSource.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HVFilterControllerTest : public ::testing::Test, public HVFilterControllerDataSource {
  protected:
    // Tags Home, Work and "<b>x</b>" on tasks, Home switched off; now is Wednesday 10 April 2024.
    void SetUp() override {
        // The time is parsed with the current calendar, which the pinned member has already set to
        // Berlin, so 15:30 is local time there.
        Clock::setFixedNow(Calendar::current()->parse("2024-04-10 15:30", "yyyy-MM-dd HH:mm").value());
        data.taskWithTags({"Work"});
        data.taskWithTags({"Home", "<b>x</b>"});
        context.tags = data.tags;
        filter = ZKTreeItem::create<HVFilterObject>();
        // The filter holds the tags that are switched off: a title listed in it shows as unchecked
        // in the table, and clicking its row takes it out again.
        filter->addTag("Home");
        panel = std::make_unique<HVFilterController>();
        panel->setDataSource(this);
        panel->update();
        panel->resize(300, 460);
        panel->show();
    }
    // The fixed time is static state of Clock and would otherwise carry over into the next test.
    void TearDown() override { Clock::setFixedNow(std::nullopt); }
    std::shared_ptr<HVMutableTagsContainerProtocol> filterControllerGetFilter() override { return filter; }

    HVFilterTable& table() { return *panel->tableView(); }
    QRect rowRect(int row) { return table().visualRect(table().model()->index(row, 0)); }
    // The row of a title, as the table shows it.
    int rowOf(const QString& title) {
        for (int row = 0; row < table().model()->rowCount(); ++row)
            if (table().model()->index(row, 0).data().toString() == title) return row;
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with
        // -1.
        ADD_FAILURE() << "no row " << title.toStdString();
        return -1;
    }

    // Member order matters: the calendar is pinned before the other members are constructed and
    // released after them, and the panel, declared last, is destroyed before the filter and the
    // tags.
    PinnedCalendar pinned{"Europe/Berlin", 2, "en_US"};
    FakeApplicationContext context;
    TagsDataSource data;
    std::shared_ptr<HVFilterObject> filter;
    std::unique_ptr<HVFilterController> panel;
};

TEST_F(HVFilterControllerTest, PanelDrawsEachKindOfDueDateRule) {
    const std::vector<std::pair<std::int64_t, const char*>> rules = {
        {HVFilterObject::DueOff, "filter-panel-rule-0"},
        {HVFilterObject::Tomorrow, "filter-panel-rule-1"},
        {HVFilterObject::ThisWeek, "filter-panel-rule-4"},
    };
    // One panel goes through the modes in turn, so each image also shows that nothing is left over
    // from the mode before it.
    for (const auto& [choice, golden] : rules) {
        SCOPED_TRACE(golden);
        panel->logic().changedDueDateFilteringMode(choice);
        EXPECT_TRUE(matchesGolden(renderWidget(*panel), QString::fromLatin1(golden)));
    }
    // These checks run in the last mode of the list, ThisWeek.
    EXPECT_EQ(panel->fromDateLabel()->text(), QStringLiteral("From date"));
    EXPECT_FALSE(panel->toDatePicker()->isHidden());
}

TEST_F(HVFilterControllerTest, TagTableIgnoresKeysAndNeverShowsASelection) {
    table().setFocus();
    // In a stock item view Down and End move the current row, Space toggles a check box and W
    // jumps to "Work" by type-ahead, so each key stands for one built-in reaction that has to stay
    // off.
    for (int key : {int(Qt::Key_Down), int(Qt::Key_Space), int(Qt::Key_W), int(Qt::Key_End)})
        QTest::keyClick(&table(), Qt::Key(key));
    EXPECT_EQ(tagTitles(*filter), "Home") << "no key toggles a tag";
    EXPECT_FALSE(table().currentIndex().isValid()) << "no key moves to a row";

    const QRect work = rowRect(rowOf(QStringLiteral("Work")));
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, work.center());
    EXPECT_EQ(tagTitles(*filter), "Home,Work") << "a click anywhere on a row toggles its tag";
    EXPECT_FALSE(table().selectionModel()->hasSelection());
    // The colour is sampled 4 pixels from the row's right edge, at mid-height, where a selection
    // highlight across the row would show.
    const QImage drawn = renderWidget(*table().viewport());
    EXPECT_EQ(drawn.pixelColor(work.right() - 4, work.center().y()), colorNamed("main_back_color", Qt::white))
        << "the clicked row is not highlighted";
    // Work has just been added to the filter, so its box is now clear: checked means the tag is
    // not in the filter.
    EXPECT_EQ(table().model()->index(rowOf(QStringLiteral("Work")), 0).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);

    QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                      rowRect(rowOf(QStringLiteral("Home"))).center());
    EXPECT_EQ(tagTitles(*filter), "Work");
}

// A quick second click on a row left the tag as the first click set it: Qt sends that click as a
// double click with no press, which a list view takes for no click at all.
TEST_F(HVFilterControllerTest, AQuickSecondClickOnARowTogglesItsTagBack) {
    const QPoint work = rowRect(rowOf(QStringLiteral("Work"))).center();
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, work);
    ASSERT_EQ(tagTitles(*filter), "Home,Work");
    // The first click took the filter from "Home" to "Home,Work"; the double click has to take
    // Work out again. The release is sent separately to complete the sequence.
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, work);
    QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, work);
    EXPECT_EQ(tagTitles(*filter), "Home");
}

TEST_F(HVFilterControllerTest, TagNamesThatLookLikeMarkupShowAsWritten) {
    const QRect row = rowRect(rowOf(QStringLiteral("<b>x</b>")));
    // The first 26 pixels of the row are cut off, so whatever is drawn there does not count as ink
    // of the title.
    const QImage drawn = renderWidget(*table().viewport()).copy(row.adjusted(26, 0, 0, 0));
    int inkRight = 0;
    const QColor text = panel->tagsTextColor();
    // Scans column by column and keeps the last one with a pixel close to the text colour, which
    // is the right end of the title; it stays 0 if no ink is found.
    for (int x = 0; x < drawn.width(); ++x)
        if (pixelsNear(drawn.copy(x, 0, 1, drawn.height()), text, 40) > 0) inkRight = x;
    const int written = QFontMetrics(panel->tagsFont()).horizontalAdvance(QStringLiteral("<b>x</b>"));
    // Read as markup, the title would shrink to a single bold x, far short of three quarters of
    // the width of the eight written characters. The missing quarter leaves room for differences
    // in glyph drawing.
    EXPECT_GT(inkRight, written * 3 / 4) << "the brackets are drawn, not read as bold";
}

TEST_F(HVFilterControllerTest, EmbeddedTagPartPlacesItsButtonsAlongTheBottom) {
    QWidget container;
    HVTagsBackView* tags = panel->tagsBackView();
    tags->setParent(&container);
    // Each button is half the width, rounded up, plus one pixel: 200 gives 101 and 201 gives 102.
    // The second starts on the last column of the first, at 100 or 101, so their edges overlap.
    // With a height of 150 the buttons start at 125, just where the table, 124 high from y = 1,
    // ends.
    const std::vector<std::tuple<int, QRect, QRect>> cases = {
        {200, QRect(0, 125, 101, 25), QRect(100, 125, 101, 25)},
        {201, QRect(0, 125, 102, 25), QRect(101, 125, 102, 25)},
    };
    for (const auto& [width, selectAll, deselectAll] : cases) {
        SCOPED_TRACE(width);
        tags->setGeometry(0, 0, width, 150);
        panel->adjustTagsControl();
        EXPECT_EQ(panel->selectAllBtn()->geometry(), selectAll);
        EXPECT_EQ(panel->deselectAllBtn()->geometry(), deselectAll);
        EXPECT_EQ(panel->tableView()->geometry(), QRect(1, 1, width - 2, 124));
    }
    // The panel has to go while the container is still alive: a QWidget deletes its children, so
    // in the other order the tag part would be gone before the panel that still uses it.
    panel.reset();
    EXPECT_TRUE(container.children().isEmpty()) << "the tag part goes with its panel";
}

TEST_F(HVFilterControllerTest, NamedColoursFollowTheAppearance) {
    Appearance::instance().setMode(Appearance::Mode::Dark);
    // The expected colours are looked up while Dark is in force, and the panel gets no update
    // call, so it has to pick up the change by itself.
    const QColor darkBorder = colorNamed("filters_tags_border_color", Qt::red);
    const QColor darkLabel = colorNamed("details_fields_label_color", Qt::red);
    EXPECT_EQ(panel->tagsBackView()->borderColor(), darkBorder);
    EXPECT_EQ(panel->fromDateLabel()->palette().color(QPalette::WindowText), darkLabel);
    EXPECT_EQ(panel->resetButton()->titleColor(), colorNamed("back_btn_text_color", Qt::red));
    // Going back to Light shows that the border follows in both directions, and leaves the shared
    // Appearance in Light. The checks above are EXPECTs, which carry on after a failure, so this
    // line is still reached.
    Appearance::instance().setMode(Appearance::Mode::Light);
    EXPECT_NE(panel->tagsBackView()->borderColor(), darkBorder);
    EXPECT_EQ(panel->resetButton()->titleAlignment(), Qt::AlignLeft);
    EXPECT_EQ(panel->backButton()->toolTip(), QStringLiteral("Task list"));
}

} // namespace
