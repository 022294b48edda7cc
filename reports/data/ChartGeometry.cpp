/*
 * Computes where the parts of the bar chart, pie and legend lie, without drawing anything. The
 * BarChart constructor fixes the plot area and how many bars fit in it; panning then changes just
 * the location, counted in bars from the left. Drawing positions and hit tests both derive from
 * these three, so a click finds the bar where it was placed.
 */
#include "reports/data/ChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace ChartGeometry {

namespace {

// Outer paddings of the bar graph and the room of the axes.
constexpr double kPadLeft = 3, kPadTop = 0, kPadRight = 20, kPadBottom = 8;
constexpr double kAxisLeft = 30, kAxisBottom = 30;
// The value axis runs a little past the maximum.
constexpr double kValueHeadroom = 1.01;

} // namespace

BarChart::BarChart(const Input& input) : input_(input) {
    const double left = kPadLeft + input.maxValueLabelWidth + kAxisLeft;
    // Labels too long for the axis's room push the plot up, so that they end above the title; by
    // whole pixels, so that the axis and the lines along it stay sharp.
    const double bottom = std::max(kAxisBottom, std::ceil(labelsDepth() + input.textHeight));
    plot_ = {left, kPadTop, std::max(0.0, input.width - kPadRight - left),
             std::max(0.0, input.height - kPadBottom - bottom - kPadTop)};
    // Takes the largest number of bars that leaves each one and a half label widths: at width 600
    // and label width 40, ten of 30 bars show, while seven would all show.
    const double wanted = input.firstLabelWidth * 1.5;
    for (std::size_t k = input.realBars; k > 0; --k)
        if (input.width / double(k) >= wanted) {
            visible_ = k;
            break;
        }
}

// The square root of 0.5 is the sine of 45 degrees: a label 100 wide and 20 high reaches about 78
// below the gap.
double BarChart::labelsDepth() const {
    // A label's box ends at its anchor; turned, its far lower corner is the lowest point.
    return kLabelGap + (input_.longestLabelWidth + input_.textHeight / 2) * std::sqrt(0.5);
}

Rect BarChart::dateTitleArea() const {
    return {plot_.x, input_.height - input_.textHeight, plot_.width, input_.textHeight};
}

void BarChart::setLocation(double bars) {
    location_ = std::max(0.0, bars);
}

// Dragging left moves on to later bars: -100 pixels on a plot 500 wide with ten bars visible adds
// 2 to the location.
void BarChart::panByPixels(double dx) {
    if (plot_.width <= 0) return;
    setLocation(location_ - dx / plot_.width * double(visible_));
}

double BarChart::xForBar(double bars) const {
    return plot_.x + (bars - location_) / double(visible_) * plot_.width;
}

// Y grows downwards, so zero lies on the plot's bottom edge. With a maximum of 0 every value lands
// there instead of dividing by zero.
double BarChart::yForValue(double value) const {
    const double top = input_.maxValue * kValueHeadroom;
    const double share = top > 0 ? value / top : 0;
    return plot_.y + plot_.height - share * plot_.height;
}

Rect BarChart::barRect(std::size_t index, double value) const {
    const double left = xForBar(double(index) + kBarOffset - kBarWidth / 2);
    const double right = xForBar(double(index) + kBarOffset + kBarWidth / 2);
    const double top = yForValue(value), bottom = yForValue(0);
    return {left, std::min(top, bottom), right - left, std::fabs(bottom - top)};
}

Point BarChart::labelAnchor(std::size_t index) const {
    return {xForBar(double(index) + double(float(kLabelOffset))), plot_.y + plot_.height};
}

// Reverses xForBar. Measured from the first bar's left edge, the whole part is the index and the
// fraction the place within it; a fraction above the bar width is a gap. The bar's value plays no
// part, so a point above a short bar hits it too.
std::optional<std::size_t> BarChart::barAt(Point point) const {
    if (!plot_.contains(point) || plot_.width <= 0) return std::nullopt;
    const double bars = location_ + (point.x - plot_.x) / plot_.width * double(visible_);
    const double fromFirstEdge = bars - (kBarOffset - kBarWidth / 2);
    if (fromFirstEdge < 0) return std::nullopt;
    const double index = std::floor(fromFirstEdge);
    if (fromFirstEdge - index > kBarWidth || index >= double(input_.realBars)) return std::nullopt;
    return std::size_t(index);
}

// Steps are 1, 2 or 5 times a power of ten, or the next power: a maximum of 23 gives raw 4.6 and
// lines at 0, 5, 10, 15 and 20; a maximum of 40 gives raw 8 and step 10.
std::vector<double> BarChart::gridValues() const {
    std::vector<double> values;
    if (!(input_.maxValue > 0)) return values;
    const double raw = input_.maxValue / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * magnitude >= raw) {
            step = factor * magnitude;
            break;
        }
    for (double value = 0; value <= input_.maxValue * kValueHeadroom; value += step) values.push_back(value);
    return values;
}

// In hours unless intervals are shown: 25 minutes times 8 a day gives about 3.33.
double goalValue(bool intervals, double intervalMinutes, double intervalsPerDay) {
    if (intervals) return intervalsPerDay;
    return double(float(intervalMinutes) * float(intervalsPerDay) / 60.0f);
}

// Shares are fractions of the whole. Shares 0.25 and 0.75 give a start of 0 with a sweep of -90
// degrees, then -90 with -270.
Pie pieLayout(double width, double height, const std::vector<double>& shares) {
    Pie pie{{width * 0.28, height * 0.5}, height * 0.75 * 0.5, {}};
    double done = 0;
    for (double share : shares) {
        pie.slices.push_back({-done * 360.0, -share * 360.0});
        done += share;
    }
    return pie;
}

// Up to six entries fill one column; more make two of half width, rounded. Entry 8 of 9 in a
// legend 301 wide gets x 151 and the third row.
Rect legendEntry(std::size_t index, std::size_t count, double legendWidth, double entryHeight) {
    const double width = std::floor((count <= 6 ? legendWidth : legendWidth * 0.5) + 0.5);
    const std::size_t column = index < 6 ? 0 : 1;
    return {double(column) * width, double(index % 6) * entryHeight, width, entryHeight};
}

} // namespace ChartGeometry
