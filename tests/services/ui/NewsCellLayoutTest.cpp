/*
 * Pins the news cell's geometry with plain numbers and no window: button places, heights, and
 * where title, date and message sit. Vertical positions count up from the row's bottom.
 */
#include "services/ui/ZKNewsCellLayout.h"

#include <gtest/gtest.h>

namespace {

// An even index that is also the last gets the full width: 2 of 3 does, 0 of 3 does not. Both
// shapes end at 387, as 208 + 179 = 15 + 372.
TEST(NewsCellLayoutTest, ButtonsGoTwoToALineAndALastOneAloneSpansTheRow) {
    const struct {
        std::size_t index, count;
        QRectF expected;
    } cases[] = {
        {0, 3, {14, 0, 179, 33}}, {1, 3, {208, 0, 179, 33}}, {2, 3, {15, 46, 372, 33}},
        {0, 1, {15, 0, 372, 33}}, {1, 2, {208, 0, 179, 33}}, {3, 4, {208, 46, 179, 33}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.index << " of " << c.count);
        EXPECT_EQ(ZKNewsCellLayout::rectForButton(c.index, c.count, 400), c.expected);
    }
}

TEST(NewsCellLayoutTest, DetailHeightCountsTheMessageAndTheButtonLines) {
    EXPECT_EQ(ZKNewsCellLayout::detailPartHeight(false, 0, 0), 0);
    // Three buttons need two lines.
    EXPECT_EQ(ZKNewsCellLayout::detailPartHeight(false, 0, 3), 2 * 42 + 10);
    // The message height loses its fraction before 10 is added: 40.7 becomes 40, then 50.
    EXPECT_EQ(ZKNewsCellLayout::detailPartHeight(true, 40.7, 0), 50);
    EXPECT_EQ(ZKNewsCellLayout::detailPartHeight(true, 40.7, 1), 50 + 52);
}

TEST(NewsCellLayoutTest, TitleIsCutAt50AndTheDateSitsByReadState) {
    EXPECT_EQ(ZKNewsCellLayout::titleHeight(80.5), 50);
    EXPECT_EQ(ZKNewsCellLayout::titleHeight(19.8), 19);
    EXPECT_EQ(ZKNewsCellLayout::titleY(60, 19), 22);
    // Unread: lower edge 26 below the top; read: on the title's line, 2 points up.
    EXPECT_EQ(ZKNewsCellLayout::dateY(60, 17, true), 34);
    EXPECT_EQ(ZKNewsCellLayout::dateY(60, 17, false), 23);
    // 144 - 26 = 118: a taller row keeps the date equally far from its top.
    EXPECT_EQ(ZKNewsCellLayout::dateY(144, 17, true), 118);
}

TEST(NewsCellLayoutTest, ButtonsSitUnderTheMessageOrUnderTheHeaderWithoutOne) {
    // A row of 60 + (40 + 10) + (42 + 10): the buttons end on the row's bottom.
    const QRectF message = ZKNewsCellLayout::messageFrame(162, 370, 40);
    // 162 - 60 - 40 leaves 62 below the message: one button line of 42 and 20 of spacing.
    EXPECT_EQ(message, QRectF(15, 62, 370, 40));
    EXPECT_EQ(ZKNewsCellLayout::actionsFrame(message, true, 400, 2), QRectF(0, 0, 400, 42));
    // 154 is the header's 60 plus 2 * 42 + 10 for three buttons without a message.
    const QRectF empty = ZKNewsCellLayout::messageFrame(154, 370, 0);
    EXPECT_EQ(ZKNewsCellLayout::actionsFrame(empty, false, 400, 3), QRectF(0, 0, 400, 84));
}

} // namespace
