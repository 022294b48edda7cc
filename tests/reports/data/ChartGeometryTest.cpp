/*
 * Checks the pixel arithmetic behind the report charts: how many bars fit, where the plot area,
 * labels and clicks land, and how a pie and its legend are laid out. The bar tests build an input
 * through chart(), construct a BarChart from it and read positions back, some after panning.
 * Paddings are spelled out as terms of a sum, so a changed one is easy to spot in a failure.
 */
#include "reports/data/ChartGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using ChartGeometry::BarChart;

namespace {

// The view is 300 high and the axis maximum is 11. Thirty empty bars follow the real ones, which
// lets the chart be moved past its last real bar.
BarChart::Input chart(double width, std::size_t realBars, double firstLabelWidth) {
    return {width, 300, realBars, realBars + 30, firstLabelWidth, 14, 11};
}

} // namespace

TEST(BarChartGeometry, VisibleBarsFollowTheFirstLabel) {
    struct Case {
        double width;
        std::size_t realBars;
        double labelWidth;
        std::size_t visible;
    };
    // A bar needs at least one and a half label widths, 60 for a label of 40. A label of 210 would
    // need 315 in a view of 300, yet the count does not fall below 2.
    const Case cases[] = {
        {700, 7, 40, 7},   // every bar fits
        {700, 31, 40, 11}, // 700 / 11 >= 60 > 700 / 12
        {300, 7, 210, 2},  // a label wider than two thirds of the view
        {700, 0, 40, 2},   // no real bars
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarChart(chart(c.width, c.realBars, c.labelWidth)).visibleBars(), c.visible) << c.width;
}

TEST(BarChartGeometry, PaddingsLeaveRoomForTheAxes) {
    const BarChart bars(chart(700, 7, 40));
    EXPECT_DOUBLE_EQ(bars.plotArea().x, 3 + 14 + 30);
    EXPECT_DOUBLE_EQ(bars.plotArea().width, 700 - 20 - 47);
    EXPECT_DOUBLE_EQ(bars.plotArea().height, 300 - 8 - 30);
    EXPECT_DOUBLE_EQ(bars.yForValue(0), 262);
    // The scale has one percent of headroom: 11.11 maps to the top edge, so a bar of 11 stops
    // about 2.6 below it.
    EXPECT_NEAR(bars.yForValue(11 * 1.01), 0, 1e-9);
}

TEST(BarChartGeometry, TurnedDateLabelsEndAboveTheDateTitle) {
    struct Case {
        double longestLabel, textHeight;
        double plotHeight;
    };
    const Case cases[] = {
        {0, 0, 300 - 8 - 30},    // nothing to show: the axis's own room
        {10, 10, 300 - 8 - 30},  // short labels fit in it
        {45, 14, 300 - 8 - 55},  // "13 Nov": their depth and a title line (54.77), in whole pixels
        {500, 14, 0},            // deeper than the view: no plot, never a negative one
    };
    for (const Case& c : cases) {
        BarChart::Input input = chart(700, 40, 45);
        input.longestLabelWidth = c.longestLabel;
        input.textHeight = c.textHeight;
        const BarChart bars(input);
        EXPECT_NEAR(bars.plotArea().height, c.plotHeight, 1e-9) << c.longestLabel;
        // The lowest corner of the label's box (right end at the anchor) once turned by 45 degrees.
        const double turn = -std::numbers::pi / 4;
        // y grows downwards, so the deepest corner has the largest value. For a box of 45 by 14
        // that is (45 + 7) * 0.7071 = 36.77.
        double lowest = 0;
        for (double x : {-c.longestLabel, 0.0})
            for (double y : {-c.textHeight / 2, c.textHeight / 2})
                lowest = std::max(lowest, x * std::sin(turn) + y * std::cos(turn));
        const double labelsEnd = bars.labelAnchor(0).y + BarChart::kLabelGap + lowest;
        const ChartGeometry::Rect title = bars.dateTitleArea();
        EXPECT_NEAR(title.y + title.height, 300, 1e-9);
        if (c.plotHeight > 0) {
            EXPECT_LE(labelsEnd, title.y + 1e-9) << c.longestLabel;
        }
    }
}

TEST(BarChartGeometry, PanningStopsAtTheFirstBar) {
    BarChart bars(chart(700, 31, 40));
    bars.panByPixels(120);
    EXPECT_EQ(bars.location(), 0);
    // One plot width is one screen of bars, 11 here. Going back two widths would give -11 and is
    // held at 0.
    bars.panByPixels(-bars.plotArea().width);
    EXPECT_DOUBLE_EQ(bars.location(), 11);
    bars.panByPixels(bars.plotArea().width * 2);
    EXPECT_EQ(bars.location(), 0);
}

TEST(BarChartGeometry, ClicksHitARealBarsColumnOnly) {
    BarChart bars(chart(700, 7, 40));
    // Captures the chart by reference, so after setLocation(5) it gives x for the new location.
    const auto column = [&](double at) { return bars.xForBar(at); };
    const double y = bars.plotArea().y + 5; // high above a low bar: still its column
    // Bar n covers n + 0.005 to n + 0.505, so n + 0.255 is its middle and 1.75 falls in a gap.
    EXPECT_EQ(bars.barAt({column(1 + 0.255), y}), 1u);
    EXPECT_EQ(bars.barAt({column(0.01), y}), 0u);
    EXPECT_FALSE(bars.barAt({column(1.75), y})); // between two bars
    EXPECT_FALSE(bars.barAt({column(1.255), bars.plotArea().y + bars.plotArea().height + 5}));
    bars.setLocation(5);
    EXPECT_EQ(bars.barAt({column(6.255), y}), 6u);
    EXPECT_FALSE(bars.barAt({column(7.255), y})); // the empty bars after the period
}

TEST(BarChartGeometry, BarsAndLabelsSitOnTheirRecords) {
    const BarChart bars(chart(700, 7, 40));
    const auto rect = bars.barRect(2, 5.5);
    const double unit = bars.plotArea().width / 7;
    EXPECT_NEAR(rect.x, bars.plotArea().x + 2.005 * unit, 1e-9);
    EXPECT_NEAR(rect.width, 0.5 * unit, 1e-9);
    EXPECT_NEAR(rect.y + rect.height, 262, 1e-9);
    EXPECT_NEAR(bars.labelAnchor(2).x, bars.plotArea().x + 2.25 * unit, 1e-9);
}

TEST(BarChartGeometry, GridStepsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double max;
        std::vector<double> grid;
    };
    // Lines run from 0 up to the last multiple of the step within the maximum: 11 has step 5 and
    // ends at 10. A maximum of 0 gives no lines.
    const Case cases[] = {{11, {0, 5, 10}}, {3, {0, 1, 2, 3}}, {40, {0, 10, 20, 30, 40}}, {0, {}}};
    for (const Case& c : cases) {
        auto input = chart(700, 7, 40);
        input.maxValue = c.max;
        EXPECT_EQ(BarChart(input).gridValues(), c.grid) << c.max;
    }
}

TEST(ChartGeometry, GoalLineInBothUnits) {
    EXPECT_EQ(ChartGeometry::goalValue(true, 25, 8), 8);
    // In hours, 8 intervals of 25 minutes are 200 / 60 = 3.33.
    EXPECT_NEAR(ChartGeometry::goalValue(false, 25, 8), 3.3333, 1e-4);
}

TEST(ChartGeometry, PieRunsClockwiseFromTheEast) {
    const auto pie = ChartGeometry::pieLayout(400, 200, {0.5, 0.25, 0.25});
    EXPECT_DOUBLE_EQ(pie.centre.x, 112);
    EXPECT_DOUBLE_EQ(pie.centre.y, 100);
    EXPECT_DOUBLE_EQ(pie.radius, 75);
    ASSERT_EQ(pie.slices.size(), 3u);
    // Clockwise angles are negative: the first half circle ends at -180, where slice 1 starts.
    EXPECT_DOUBLE_EQ(pie.slices[1].startDegrees, -180);
    EXPECT_DOUBLE_EQ(pie.slices[2].spanDegrees, -90);
}

TEST(ChartGeometry, LegendTakesASecondColumnPastSixEntries) {
    const auto full = ChartGeometry::legendEntry(5, 6, 201, 30);
    EXPECT_DOUBLE_EQ(full.width, 201);
    EXPECT_DOUBLE_EQ(full.y, 150);
    // Half of 201 is rounded up to 101, and the seventh entry starts again at the top row.
    const auto seventh = ChartGeometry::legendEntry(6, 7, 201, 30);
    EXPECT_DOUBLE_EQ(seventh.width, 101);
    EXPECT_DOUBLE_EQ(seventh.x, 101);
    EXPECT_DOUBLE_EQ(seventh.y, 0);
}
