/*
 * Checks the task cell both by its state and by its picture. Cells are built from a title, a count
 * and two flags, then asked what they show or painted over a row view into an image that is
 * compared with a golden file. Light mode is set around each test because the appearance is shared
 * and the pictures depend on it.
 */
#include "screens/KTTaskCell.h"

#include "platform/desktop/Appearance.h"
#include "screens/KTDateHeaderViewCell.h"
#include "screens/KTFontTextMeasurer.h"
#include "screens/KTTaskRowView.h"
#include "screens/logic/KTTasksViewControllerLogic.h"
#include "tests/controls/GoldenImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class KTTaskCellTest : public ::testing::Test {
  protected:
    void SetUp() override { Appearance::instance().setMode(Appearance::Mode::Light); }
    void TearDown() override { Appearance::instance().setMode(Appearance::Mode::Light); }

    static KTTaskCell cell(const std::string& title, const std::string& count, bool done = false,
                           bool other = false) {
        KTTaskCell made;
        made.configure(KTTaskRowContent{title, count, done, other}, "id-" + title);
        return made;
    }

    // The row as the list draws it: row view, then the cell.
    static QImage drawn(const KTTaskCell& cell, int height) {
        QImage image(320, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        // The row view paints first because it is the background; painted second, it would cover
        // the cell. It is given the cell's own selected state so that the two agree. The red fill
        // makes any spot that neither of them paints stand out in the picture.
        KTTaskRowView().paint(painter, image.rect(), cell.selected(), true);
        cell.paint(painter, image.rect());
        return image;
    }
};

TEST_F(KTTaskCellTest, ALongCountShrinksButNeverBelowTwelvePoints) {
    EXPECT_EQ(cell("Short count", "3/4").countFontSize(), 16);
    const KTTaskCell longCount = cell("Long count", "1234/5678");
    // Three characters fit at 16 points, while the nine of "1234/5678" bring the size down to its
    // floor of 12.
    EXPECT_EQ(longCount.countFontSize(), 12);
    EXPECT_TRUE(matchesGolden(drawn(longCount, 40), "task-cell-long-count"));
}

TEST_F(KTTaskCellTest, SelectionSwapsCountAndPlayButtonOnlyOnToDoRows) {
    KTTaskCell toDo = cell("Write", "2/4");
    EXPECT_TRUE(toDo.showsCount());
    EXPECT_FALSE(toDo.showsPlayButton());
    toDo.setSelected(true);
    EXPECT_FALSE(toDo.showsCount());
    EXPECT_TRUE(toDo.showsPlayButton());

    // The third argument marks the task as done, and selecting such a row leaves the count in
    // place.
    KTTaskCell done = cell("Write", "2/4", true);
    done.setSelected(true);
    EXPECT_TRUE(done.showsCount());
    EXPECT_FALSE(done.showsPlayButton());
}

TEST_F(KTTaskCellTest, TheDefaultTaskHasNoCheckBox) {
    EXPECT_FALSE(cell("Other", "5", false, true).showsCheckBox());
    EXPECT_TRUE(cell("Plain", "0").showsCheckBox());
}

TEST_F(KTTaskCellTest, GoldenExpandedToDoRowDoneRowAndDoneHeader) {
    const std::string title = "Draft the quarterly report for the team and send it round";
    KTTaskCell expanded = cell(title, "2/4");
    expanded.setSelected(true);
    // The height comes from measuring the title at the cell's own title width, the same steps a
    // list needs to size a selected row.
    const int height =
        KTTaskCell::expandedHeight(KTFontTextMeasurer().heightOfText(title, KTTaskCell::kTitleWidth));
    // Guards the test's premise: the title has to be long enough to wrap, or the picture would not
    // show an expanded row.
    EXPECT_GT(height, KTTaskCell::kRowHeight);
    EXPECT_TRUE(matchesGolden(drawn(expanded, height), "task-cell-expanded-todo"));

    EXPECT_TRUE(
        matchesGolden(drawn(cell("Pay the rent", "3", true), KTTaskCell::kRowHeight), "task-cell-done"));

    KTDateHeaderViewCell header;
    header.setSectionTitle(QStringLiteral("Other"));
    QImage image(320, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    header.paint(painter, image.rect());
    painter.end();
    EXPECT_TRUE(matchesGolden(image, "task-list-done-header"));
}

TEST_F(KTTaskCellTest, ExpandedHeightIsTheTextPlusFifteenRoundedDownAndAtLeastForty) {
    // 19.4 + 15 = 34.4 is raised to the minimum of 40, 25 + 15 meets it exactly, and 38.9 + 15 =
    // 53.9 is cut to 53, not rounded to 54.
    EXPECT_EQ(KTTaskCell::expandedHeight(19.4), 40);
    EXPECT_EQ(KTTaskCell::expandedHeight(25), 40);
    EXPECT_EQ(KTTaskCell::expandedHeight(38.9), 53);
}

} // namespace
