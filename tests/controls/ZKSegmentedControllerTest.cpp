/*
 * Checks ZKSegmentedController from the outside: how it divides its width, what a click does, what
 * a rebuild resets and which title colour belongs to which state. Listener stands on both sides of
 * a click, as the data source that may refuse it and as the delegate that records it. Clicks go to
 * the segments themselves, and the outcome is read back from the control, its segments and the
 * listener. The last test compares a drawing of two controls with a stored picture.
 */
#include "controls/ZKSegmentedController.h"

#include "controls/ZKSegment.h"
#include "controls/ZKSegmentedControllerDataSource.h"
#include "controls/ZKSegmentedControllerDelegate.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/GoldenImage.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class Listener : public ZKSegmentedControllerDelegate, public ZKSegmentedControllerDataSource {
  public:
    void segmentControllerDidSelectSegmentWithIndex(ZKSegmentedController*, qint64 index) override {
        selected.push_back(index);
    }
    // Gives the same answer for every pair of indexes, so a test sets allow before it clicks.
    bool canChangeSelectFromToIndex(qint64, qint64) override { return allow; }
    std::vector<qint64> selected;
    bool allow = true;
};

std::vector<QRect> frames(const ZKSegmentedController& control) {
    std::vector<QRect> result;
    for (ZKSegment* segment : control.segmentsArray())
        result.push_back(segment->geometry());
    return result;
}

// The centre lies clear of the column that two neighbouring segments share.
void click(ZKSegment* segment) {
    QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
}

TEST(ZKSegmentedController, SegmentsShareTheWidthAndOverlapByOnePoint) {
    ZKSegmentedController control;
    control.resize(200, 24);
    control.show(); // a hidden widget hears of its size only when shown
    // Two shares of 100, each widened by one: the second segment ends at 201, one point past the
    // control's width.
    EXPECT_EQ(frames(control), (std::vector<QRect>{{0, 0, 101, 24}, {100, 0, 101, 24}}));
    control.resize(100, 24);
    control.setNumberOfSegments(3);
    // 100 / 3 gives 33, so the segments start at 0, 33 and 66. The last takes the remaining 34
    // and, like the others, one more.
    EXPECT_EQ(frames(control), (std::vector<QRect>{{0, 0, 34, 24}, {33, 0, 34, 24}, {66, 0, 35, 24}}));
    EXPECT_EQ(control.segmentsArray()[2]->text(), "Seg 2");
}

TEST(ZKSegmentedController, RefusedClickChangesNothing) {
    ZKSegmentedController control;
    control.resize(200, 24);
    Listener listener;
    listener.allow = false;
    control.setDelegate(&listener);
    // The refusal comes from the data source; a control that has only a delegate accepts the
    // click, as the next test shows.
    control.setDataSource(&listener);
    click(control.segmentsArray()[1]);
    EXPECT_EQ(control.selectSegmentIndex(), 0);
    EXPECT_TRUE(control.segmentsArray()[0]->selectedSegment());
    EXPECT_FALSE(control.segmentsArray()[1]->selectedSegment());
    EXPECT_TRUE(listener.selected.empty());
}

TEST(ZKSegmentedController, EveryAcceptedClickIsReportedEvenOnTheSelectedSegment) {
    ZKSegmentedController control;
    control.resize(200, 24);
    Listener listener;
    control.setDelegate(&listener);
    click(control.segmentsArray()[1]);
    click(control.segmentsArray()[1]);
    EXPECT_EQ(control.selectSegmentIndex(), 1);
    EXPECT_EQ(control.selectSegment(), control.segmentsArray()[1]);
    EXPECT_FALSE(control.segmentsArray()[0]->selectedSegment());
    EXPECT_EQ(listener.selected, (std::vector<qint64>{1, 1}));
    EXPECT_EQ(control.segmentsArray()[1]->cellBackgroundColor(), colorWithHEX(0x499BF8));
    EXPECT_EQ(control.segmentsArray()[1]->titleColor(), QColor(Qt::white));
}

TEST(ZKSegmentedController, RebuildingKeepsOnlyTheLabelColour) {
    ZKSegmentedController control;
    control.resize(200, 24);
    control.setLabelColor(Qt::red);
    control.setBackColor(Qt::black);
    control.setTitleForSegmentWithIndex("To Do", 0);
    // The count is already 2, yet setting it again rebuilds: title and background return to their
    // defaults.
    control.setNumberOfSegments(2);
    ZKSegment* segment = control.segmentsArray()[1];
    EXPECT_EQ(segment->labelColor(), QColor(Qt::red));
    EXPECT_EQ(segment->cellBackgroundColor(), QColor(Qt::white));
    EXPECT_EQ(control.segmentsArray()[0]->text(), "Seg 0");
}

TEST(ZKSegmentedController, TitleColourByState) {
    ZKSegmentedController control;
    control.setTitleColorForSegmentWithIndex(Qt::green, 0, ZKSegmentedController::Selected);
    // With no state given, the colour goes to both the normal and the selected title.
    control.setTitleColorForSegmentWithIndex(Qt::blue, 1);
    control.setTitleColorForSegmentWithIndex(Qt::red, 1, 7); // not a state: nothing
    EXPECT_EQ(control.segmentsArray()[0]->selectedLabelColor(), QColor(Qt::green));
    EXPECT_NE(control.segmentsArray()[0]->labelColor(), QColor(Qt::green));
    EXPECT_EQ(control.segmentsArray()[1]->labelColor(), QColor(Qt::blue));
    EXPECT_EQ(control.segmentsArray()[1]->selectedLabelColor(), QColor(Qt::blue));
}

TEST(ZKSegmentedController, GoldenWithoutTitles) {
    QWidget back;
    back.resize(220, 70);
    auto* two = new ZKSegmentedController(&back);
    two->setGeometry(10, 8, 200, 24);
    auto* three = new ZKSegmentedController(&back);
    three->setGeometry(10, 40, 100, 22);
    three->setNumberOfSegments(3);
    three->setSelectSegmentIndex(2);
    // Titles are cleared last, because setting the number of segments brings the default ones
    // back.
    for (ZKSegmentedController* control : {two, three})
        for (std::size_t i = 0; i < control->segmentsArray().size(); ++i)
            control->setTitleForSegmentWithIndex(QString(), static_cast<qint64>(i));
    back.show();
    EXPECT_TRUE(matchesGolden(back.grab().toImage(), "segmented-control"));
}

} // namespace
