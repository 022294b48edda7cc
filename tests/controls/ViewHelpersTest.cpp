#include "ViewHelpers.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(ViewFrame, SingleValuesAreYUpInTheParentAndKeepTheOthers) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget child(&parent);
    child.setGeometry(10, 60, 50, 20); // y-up: 10, 20, 50 x 20
    EXPECT_EQ(ViewFrame::frame(&child), QRectF(10, 20, 50, 20));
    EXPECT_EQ(ViewFrame::center(&child), QPointF(35, 30));

    const struct {
        const char* name;
        std::function<void(QWidget*)> change;
        QRectF yUp;
        QRect qt;
    } cases[] = {
        {"x", [](QWidget* v) { ViewFrame::setX(v, 30); }, {30, 20, 50, 20}, {30, 60, 50, 20}},
        {"y", [](QWidget* v) { ViewFrame::setY(v, 0); }, {10, 0, 50, 20}, {10, 80, 50, 20}},
        {"width", [](QWidget* v) { ViewFrame::setWidth(v, 70); }, {10, 20, 70, 20}, {10, 60, 70, 20}},
        // The bottom edge stays; the top moves up.
        {"height", [](QWidget* v) { ViewFrame::setHeight(v, 40); }, {10, 20, 50, 40}, {10, 40, 50, 40}},
        {"size",
         [](QWidget* v) {
             ViewFrame::setSize(v, {5, 5});
         },
         {10, 20, 5, 5},
         {10, 75, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        child.setGeometry(10, 60, 50, 20);
        c.change(&child);
        EXPECT_EQ(ViewFrame::frame(&child), c.yUp);
        EXPECT_EQ(child.geometry(), c.qt);
    }
}

TEST(BezierPath, AnOpenLastSubpathIsClosedOnce) {
    using K = BezierElement::Kind;
    EXPECT_FALSE(newCGPathRef({}));

    const auto open = newCGPathRef({{K::MoveTo, {{0, 0}}}, {K::LineTo, {{10, 0}}}, {K::LineTo, {{10, 10}}}});
    ASSERT_TRUE(open);
    ASSERT_EQ(open->elementCount(), 4); // the close adds the line back to the start
    EXPECT_EQ(QPointF(open->elementAt(3)), QPointF(0, 0));

    const auto closed = newCGPathRef(
        {{K::MoveTo, {{0, 0}}}, {K::LineTo, {{10, 0}}}, {K::LineTo, {{10, 10}}}, {K::Close, {}}});
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->elementCount(), 4);

    const auto curve = newCGPathRef({{K::MoveTo, {{0, 0}}}, {K::CurveTo, {{0, 5}, {5, 10}, {10, 10}}}});
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->currentPosition(), QPointF(0, 0)); // closed back to the start
}

TEST(ControlHelpers, ButtonTitleColourAndComboBoxList) {
    QPushButton button(QStringLiteral("Start"));
    setTextColor(&button, QColor(0xFD, 0x8F, 0x86));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0xFD, 0x8F, 0x86));

    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.show();
    EXPECT_FALSE(isExpanded(&combo));
    setExpanded(&combo, true);
    EXPECT_TRUE(isExpanded(&combo));
    setExpanded(&combo, false);
    EXPECT_FALSE(isExpanded(&combo));
    EXPECT_GE(userSpaceScaleFactor(), 1.0);
}

} // namespace
