#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Where the report charts put things, in view pixels with y growing downwards, so that the painted
// views only draw and the numbers are tested without a widget. Text widths are measured by the
// caller (12-pt labels) and passed in.
namespace ChartGeometry {

struct Point {
    double x = 0, y = 0;
};
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(Point p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// The bar chart over `records` bars (the real ones first, then empty ones), panned sideways by
// `location` bars.
class BarChart {
  public:
    static constexpr double kBarWidth = 0.5;
    static constexpr double kBarOffset = 0.255;
    static constexpr double kLabelOffset = 0.25;
    static constexpr double kCornerRadius = 4;
    // Between the date axis and the top of its turned labels.
    static constexpr double kLabelGap = 4;

    struct Input {
        double width = 0, height = 0;
        std::size_t realBars = 0;
        std::size_t records = 0;
        double firstLabelWidth = 0;    // the label under bar 0
        double maxValueLabelWidth = 0; // the axis maximum written as a whole number
        double maxValue = 0;           // the value axis maximum
        double longestLabelWidth = 0;  // the widest date label
        double textHeight = 0;         // a line of the labels and of the axis titles
    };
    explicit BarChart(const Input& input);

    // The plot area inside the paddings (left: the maximum's label + 30; bottom 30, or the depth
    // of the turned date labels and a title line when they need more; outer 3, 0, 20, 8).
    const Rect& plotArea() const { return plot_; }
    // How far the date labels, turned by π/4 about their ends, reach below the date axis.
    double labelsDepth() const;
    // The date axis title's line, at the bottom of the view under the plot.
    Rect dateTitleArea() const;
    // Bars shown across the plot area: the most whose share of the view's width is at least 1.5
    // first-label widths; 2 when none fits (or there are no real bars).
    std::size_t visibleBars() const { return visible_; }
    double location() const { return location_; }
    // Pans by a horizontal drag in pixels (dragging right shows earlier bars); never before bar 0.
    void panByPixels(double dx);
    void setLocation(double bars);

    double xForBar(double bars) const;
    double yForValue(double value) const;
    // The bar of that index with that value (a zero bar is a line on the axis).
    Rect barRect(std::size_t index, double value) const;
    // Where the label of a bar is anchored (the top of the date axis), before it is turned by π/4.
    Point labelAnchor(std::size_t index) const;
    // The real bar whose column (its width, the plot's whole height) holds the point; the empty
    // bars after the period and everything else give none.
    std::optional<std::size_t> barAt(Point point) const;
    // Horizontal grid values from 0 up to the maximum, at a step of 1, 2 or 5 times a power of 10.
    std::vector<double> gridValues() const;

  private:
    Input input_;
    Rect plot_;
    std::size_t visible_ = 2;
    double location_ = 0;
};

// The target line in the report's units: the daily goal in intervals, or the goal's hours.
double goalValue(bool intervals, double intervalMinutes, double intervalsPerDay);

// The pie: radius 0.375 of the height, centred at (0.28, 0.5) of the view; slices run clockwise
// from the east (angle 2π), in degrees counted counter-clockwise (so their spans are negative).
struct PieSlice {
    double startDegrees = 0, spanDegrees = 0;
};
struct Pie {
    Point centre;
    double radius = 0;
    std::vector<PieSlice> slices;
};
Pie pieLayout(double width, double height, const std::vector<double>& shares);

// The legend: entries in one full-width column up to 6, else two half-width columns of 6.
Rect legendEntry(std::size_t index, std::size_t count, double legendWidth, double entryHeight);

} // namespace ChartGeometry
